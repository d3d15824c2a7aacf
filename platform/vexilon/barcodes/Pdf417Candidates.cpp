#include "platform/vexilon/barcodes/Pdf417Candidates.h"

#include "platform/vexilon/barcodes/DarkComponents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace sv::vx {

namespace {

// Rows scanned: every symbol row repeats the patterns, and a symbol is at least three rows
// of three modules of 2 px.
constexpr int kRowStep = 6;
constexpr int kMinRows = 2;

// Bar and space widths in modules, first element a bar, as read left to right; the
// reversed patterns are those of a symbol turned upside down.
struct Pattern {
    std::array<int, 9> widths;
    int count;
    int spaceBefore;  // modules of space the pattern must follow
};
constexpr Pattern kPatterns[] = {
    {{8, 1, 1, 1, 1, 1, 1, 3}, 8, 0},     // start, ends with a space
    {{7, 1, 1, 3, 1, 1, 1, 2, 1}, 9, 0},  // stop
    {{1, 1, 1, 1, 1, 1, 8}, 7, 3},        // start reversed (its 3-module space comes first)
    {{1, 2, 1, 1, 1, 3, 1, 1, 7}, 9, 0},  // stop reversed
};

constexpr int kOpen = 1 << 20;  // a space wider than any pattern

struct Hit {
    int y, x0, x1;
    double module;
};

// Elements of a row from its dark runs: bar, space, bar, ... starting at a bar.
void MatchRow(const std::vector<DarkRun>& runs, int y, std::vector<Hit>& hits) {
    const int n = static_cast<int>(runs.size());
    for (int i = 0; i < n; ++i) {
        for (const Pattern& p : kPatterns) {
            const int bars = (p.count + 1) / 2;
            if (i + bars > n) continue;
            int widths[9];
            int total = 0;
            for (int k = 0; k < p.count; ++k) {
                const DarkRun& r = runs[i + k / 2];
                // The space after the row's last bar runs to the end of the row.
                widths[k] = k % 2 == 0 ? r.x1 - r.x0 : (i + k / 2 + 1 < n ? runs[i + k / 2 + 1].x0 - r.x1 : kOpen);
                total += widths[k];
            }
            int modules = 0;
            for (int k = 0; k < p.count; ++k) modules += p.widths[k];
            // A pattern ending in a space: that space is paper or the next codeword, so it
            // only needs to be wide enough; it is left out of the module size.
            const bool openEnd = p.count % 2 == 0;
            if (openEnd) total -= widths[p.count - 1], modules -= p.widths[p.count - 1];
            const double m = double(total) / modules;
            if (m < 1.5) continue;
            bool ok = true;
            for (int k = 0; k < p.count && ok; ++k) {
                const double want = p.widths[k] * m;
                if (openEnd && k == p.count - 1) ok = widths[k] >= want - m;
                else ok = std::abs(widths[k] - want) <= 0.5 * m + 0.75 + 0.1 * want;
            }
            if (ok && p.spaceBefore > 0 && i > 0) ok = runs[i].x0 - runs[i - 1].x1 >= (p.spaceBefore - 1) * m;
            if (ok) hits.push_back({y, runs[i].x0, runs[i + bars - 1].x1, m});
        }
    }
}

// Groups hits of nearby rows (`gap` apart at most) whose columns overlap; each group seen on
// kMinRows rows or more becomes a box (inclusive) with its module size.
struct Column {
    ViewBox box;
    double module = 0;
    int rows = 0;
    // Sums over its hits of their middles x and rows y: the line the column leans along.
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    void Add(const Hit& h) {
        const double x = (h.x0 + h.x1) / 2.0, y = h.y;
        sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y;
    }
};

std::vector<Column> GroupHits(std::vector<Hit>& hits, int gap = 2 * kRowStep) {
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.y < b.y || (a.y == b.y && a.x0 < b.x0); });
    std::vector<Column> columns;
    for (const Hit& h : hits) {
        Column* into = nullptr;
        for (Column& c : columns) {
            const int slack = static_cast<int>(2 * c.module) + 1;
            if (h.y - c.box.y1 <= gap && h.x0 <= c.box.x1 + slack && h.x1 >= c.box.x0 - slack) {
                into = &c;
                break;
            }
        }
        if (!into) {
            columns.push_back({{h.x0, h.y, h.x1 - 1, h.y}, h.module, 1});
            columns.back().Add(h);
            continue;
        }
        if (into->box.y1 == h.y) continue;  // two patterns of one row
        into->Add(h);
        into->box = {std::min(into->box.x0, h.x0), into->box.y0, std::max(into->box.x1, h.x1 - 1), h.y};
        into->module = (into->module * into->rows + h.module) / (into->rows + 1);
        ++into->rows;
    }
    std::erase_if(columns, [](const Column& c) { return c.rows < kMinRows; });
    return columns;
}

// Columns seen on this many rows or more are measured for their lean (on fewer, a pixel's
// step at either end of a pattern turns it by degrees).
constexpr int kMinSlantRows = 5;
// A column leans this many pixels a row at most (sixty degrees) where it is seen row by row.
constexpr double kMaxLeanPerRow = 1.75;

// The column as a leaning one, in the view, found on rows `rowStep` apart (a row crosses the
// patterns of a column that leans by an angle the patterns' width, and its modules, over that
// angle's cosine); none where it leans less than `slantDegrees`.
std::optional<Pdf417Slant> Slanted(const Column& c, double slantDegrees, int rowStep = kRowStep) {
    const double n = c.rows, d = n * c.syy - c.sy * c.sy;
    if (c.rows < kMinSlantRows || d <= 0) return std::nullopt;
    const double lean = (n * c.sxy - c.sx * c.sy) / d;  // x per row
    const double turn = std::atan(lean);
    if (std::abs(turn) * 180 / std::numbers::pi < slantDegrees) return std::nullopt;
    const double cosine = std::cos(turn);
    Pdf417Slant s;
    s.cx = c.sx / n, s.cy = c.sy / n;
    // Along the symbol's rows: across the column, (1, -lean) in the view.
    s.degrees = -turn * 180 / std::numbers::pi;
    s.width = (c.box.x1 - c.box.x0 + 1 - std::abs(lean) * (c.box.y1 - c.box.y0)) * cosine;
    s.height = (c.box.y1 - c.box.y0 + rowStep) / cosine;
    s.module = c.module * cosine;
    return s;
}

// A column seen on fewer than kMinSlantRows of the rows scanned (a symbol of a few rows at a
// steep slant crosses few of them) seen again on every row about it: the patterns there within
// a row step's lean of it, as one column; none where they are too few still.
std::optional<Column> RowByRow(const GreyView& v, const Column& c, std::vector<DarkRun>& runs) {
    std::vector<Hit> hits;
    const int reach = static_cast<int>(2 * kRowStep * kMaxLeanPerRow) + 1;
    for (int y = std::max(0, c.box.y0 - kRowStep); y <= std::min(v.height - 1, c.box.y1 + kRowStep); ++y) {
        runs.clear();
        AppendDarkRuns(v.data + static_cast<std::ptrdiff_t>(y) * v.stride, v.width, y, runs);
        if (runs.size() < 4) continue;
        const std::size_t from = hits.size();
        MatchRow(runs, y, hits);
        hits.erase(
            std::remove_if(hits.begin() + static_cast<std::ptrdiff_t>(from), hits.end(),
                           [&](const Hit& h) { return h.x1 < c.box.x0 - reach || h.x0 > c.box.x1 + reach; }),
            hits.end());
    }
    std::vector<Column> columns = GroupHits(hits, 2);
    const auto most = std::max_element(columns.begin(), columns.end(),
                                       [](const Column& a, const Column& b) { return a.rows < b.rows; });
    // On most rows of a span of two row steps at least: a pixel's step at either end of a pattern
    // then turns it by a few degrees, within the reader's search about the column's turn.
    if (most == columns.end()) return std::nullopt;
    const int span = most->box.y1 - most->box.y0 + 1;
    if (span < 2 * kRowStep || 4 * most->rows < 3 * span) return std::nullopt;
    return *most;
}

// Windows of one view (rows read left to right): the columns of a symbol's rows joined with
// the other columns beside them, grown by the quiet zone and a row step. Columns that lean
// further than slantDegrees are added to slanted where it is given, in the view's pixels.
std::vector<ViewBox> ViewWindows(const GreyView& v, std::vector<Pdf417Slant>* slanted, double slantDegrees) {
    std::vector<Hit> hits;
    std::vector<DarkRun> runs;
    for (int y = kRowStep / 2; y < v.height; y += kRowStep) {
        runs.clear();
        AppendDarkRuns(v.data + static_cast<std::ptrdiff_t>(y) * v.stride, v.width, y, runs);
        if (runs.size() >= 4) MatchRow(runs, y, hits);
    }
    std::vector<ViewBox> windows;
    for (const Column& c : GroupHits(hits)) {
        if (slanted) {
            if (c.rows >= kMinSlantRows) {
                if (const std::optional<Pdf417Slant> s = Slanted(c, slantDegrees)) slanted->push_back(*s);
            } else if (const std::optional<Column> rows = RowByRow(v, c, runs)) {
                if (const std::optional<Pdf417Slant> s = Slanted(*rows, slantDegrees, 1))
                    slanted->push_back(*s);
            }
        }
        // The other patterns and the codewords lie beside the column, along its rows: the
        // window spans the view's width on those rows.
        const int grow = static_cast<int>(4 * c.module) + kRowStep;
        windows.push_back({0, std::max(0, c.box.y0 - grow), v.width - 1, std::min(v.height - 1, c.box.y1 + grow)});
    }
    // Columns of one symbol give overlapping windows: one read is enough.
    std::sort(windows.begin(), windows.end(), [](const ViewBox& a, const ViewBox& b) { return a.y0 < b.y0; });
    std::vector<ViewBox> merged;
    for (const ViewBox& w : windows) {
        if (!merged.empty() && w.y0 <= merged.back().y1) merged.back().y1 = std::max(merged.back().y1, w.y1);
        else merged.push_back(w);
    }
    return merged;
}

}  // namespace

bool HoldsStartOrStop(const std::vector<DarkRun>& runs) {
    std::vector<Hit> hits;
    MatchRow(runs, 0, hits);
    return !hits.empty();
}

std::vector<Pdf417Column> Pdf417Columns(const GreyView& lines, int lineStep) {
    std::vector<Hit> hits;
    std::vector<DarkRun> runs;
    for (int k = 0; k < lines.height; ++k) {
        runs.clear();
        AppendDarkRuns(lines.data + static_cast<std::ptrdiff_t>(k) * lines.stride, lines.width, k * lineStep, runs);
        if (runs.size() >= 4) MatchRow(runs, k * lineStep, hits);
    }
    std::vector<Pdf417Column> columns;
    // A line or two may miss a pattern where it crosses from one row of a symbol to the next.
    for (const Column& c : GroupHits(hits, 3 * lineStep)) columns.push_back({c.box, c.module});
    return columns;
}

std::vector<Pdf417Window> Pdf417CandidateWindows(const GreyPage& page, ReadingContext& context,
                                                 std::vector<Pdf417Slant>* slanted, double slantDegrees) {
    std::vector<Pdf417Window> windows;
    const std::size_t first = slanted ? slanted->size() : 0;
    for (const ViewBox& w : ViewWindows(page.view, slanted, slantDegrees)) windows.push_back({w, false});
    const std::size_t turnedFrom = slanted ? slanted->size() : 0;
    // Symbols turned a quarter: the same search on a turned copy.
    for (const ViewBox& w : ViewWindows(context.QuarterTurned(page).view, slanted, slantDegrees))
        windows.push_back({w, true});
    if (slanted) {
        // The turned copy's columns on the page: its x runs up the page from the bottom, its y
        // right (page x = y, page y = height - 1 - x).
        for (std::size_t i = turnedFrom; i < slanted->size(); ++i) {
            Pdf417Slant& s = (*slanted)[i];
            const double x = s.cx, y = s.cy;
            s.cx = y, s.cy = page.view.height - 1 - x;
            s.degrees -= 90;
        }
        for (std::size_t i = first; i < slanted->size(); ++i) {
            Pdf417Slant& s = (*slanted)[i];
            s.degrees = std::fmod(std::fmod(s.degrees, 180.0) + 180.0, 180.0);
        }
    }
    return windows;
}

}  // namespace sv::vx
