/*
 * Turns a page into views whose rows can be scanned alike, splits a row into dark and light runs,
 * and merges values decoded on neighbouring rows into results on the page. A caller takes the
 * views, asks for the runs of the rows it samples, decodes them into row hits and hands those back
 * with the same view, since their coordinates are that view's and only its toPage leads back to
 * the page. The upright view points at the prepared page's own pixels, so that page must outlive
 * it.
 */
#include "platform/vexilon/barcodes/SymbologyScan.h"

#include "platform/vexilon/barcodes/DarkComponents.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <algorithm>
#include <cmath>

namespace sv::vx {

std::vector<ScanView> ScanViews(const GreyPage& prepared, bool horizontal, bool vertical, bool skewed,
                                ReadingContext& context) {
    const GreyView& page = prepared.view;
    std::vector<ScanView> views;
    if (horizontal) views.push_back({{page.data, page.width, page.height, 1, page.stride}, ViewToPage::Identity()});
    if (vertical) {
        // Rows of this view run up the page from the bottom; its y runs right. A turned copy
        // is read in memory order, unlike the page's columns.
        const GreyPage quarter = context.QuarterTurned(prepared);
        const GreyView qv = quarter.view;
        // The view takes over keepAlive because quarter ends with this block while the view still
        // points at its pixels.
        views.push_back(
            {{qv.data, qv.width, qv.height, 1, qv.stride}, ViewToPage::QuarterTurn(page.height), quarter.keepAlive});
    }
    if (skewed) {
        for (int i = 0; i < 2; ++i) {
            RotatedImage& t = context.scratch().turned[i];
            RotateGreyInto(page, i == 0 ? 45.0 : -45.0, t);
            context.CheckStop();  // a turned copy of a large page is a step of its own
            const GreyView tv = t.image.View();
            views.push_back({{tv.data, tv.width, tv.height, 1, tv.stride}, t.toSource});
        }
    }
    return views;
}

// The runs cover the row from 0 to its width without gaps; a row 10 wide with dark pixels 3 and 4
// gives light 0-2, dark 3-4, light 5-9. A view without width gives none.
std::vector<Run> RowRuns(const StridedView& v, int y, std::vector<DarkRun>& darkRuns) {
    std::vector<Run> runs;
    if (v.width <= 0) return runs;
    if (v.pixStride == 1) {
        // A row in memory order: its dark runs found 16 pixels at a time, the light ones between.
        darkRuns.clear();
        AppendDarkRuns(v.origin + static_cast<std::ptrdiff_t>(y) * v.rowStride, v.width, y, darkRuns);
        int x = 0;
        for (const DarkRun& d : darkRuns) {
            if (d.x0 > x) runs.push_back({x, d.x0 - x, false});
            runs.push_back({d.x0, d.x1 - d.x0, true});
            x = d.x1;
        }
        if (x < v.width) runs.push_back({x, v.width - x, false});
        return runs;
    }
    bool dark = v.At(0, y) < 128;
    int start = 0;
    for (int x = 1; x < v.width; ++x) {
        const bool d = v.At(x, y) < 128;
        if (d != dark) {
            runs.push_back({start, x - start, dark});
            start = x;
            dark = d;
        }
    }
    runs.push_back({start, v.width - start, dark});
    return runs;
}

std::vector<BarcodeHit> GroupRowHits(const ScanView& sv, std::vector<RowHit> hits, int maxGap, int minRows,
                                     const RowGroupCheck& check) {
    // Groups compare a hit only with their last row, so hits must come in order of y.
    std::sort(hits.begin(), hits.end(), [](const RowHit& a, const RowHit& b) { return a.y < b.y; });
    struct Group {
        RowHit first;
        int lastY = 0, rows = 0, x0 = 0, x1 = 0, reversedVotes = 0;
    };
    std::vector<Group> groups;
    for (const RowHit& h : hits) {
        Group* into = nullptr;
        // With maxGap 9, hits at rows 30, 33 and 42 join, while one at 52 starts a new group. The
        // span widens with each hit, so slanted bars keep overlapping it.
        for (Group& g : groups)
            if (g.first.text == h.text && g.first.type == h.type && h.y - g.lastY <= maxGap && h.x0 <= g.x1 &&
                g.x0 <= h.x1)
                into = &g;
        if (!into) {
            // Rows and votes start at 0 because the shared lines below count this first hit too.
            groups.push_back({h, h.y, 0, h.x0, h.x1, 0});
            into = &groups.back();
        }
        into->lastY = h.y;
        into->rows++;
        into->x0 = std::min(into->x0, h.x0);
        into->x1 = std::max(into->x1, h.x1);
        into->reversedVotes += h.reversed ? 1 : -1;
    }
    std::vector<BarcodeHit> out;
    for (const Group& g : groups) {
        if (g.rows < minRows) continue;
        const Outline o = MeasureBars(sv.view, ViewBox{g.x0, g.first.y, g.x1, g.lastY});
        // The check sees the outline in view coordinates, before it is mapped to the page.
        if (check && !check({o, g.first.y, g.lastY, g.rows})) continue;
        const ViewBox box = o.Mapped(sv.toPage).Bounds();
        BarcodeHit hit;
        hit.type = g.first.type;
        hit.text = g.first.text;
        hit.data = hit.text;
        hit.encoding = enc::kText;
        hit.rect = {box.x0, box.y0, box.x1, box.y1};
        // Reading direction on the page: across the bars (along the outline's top side, which
        // follows their slant), backwards when reversed.
        const PagePoint from = sv.toPage(o.x[0], o.y[0]), to = sv.toPage(o.x[1], o.y[1]);
        // A tie of votes counts as forwards.
        const double sign = g.reversedVotes > 0 ? -1 : 1;
        // Dividing by 90 turns degrees into the rot:: numbers, 270 into 3.
        hit.rotation = QuarterTurnOf(sign * (to.x - from.x), sign * (to.y - from.y)) / 90;
        hit.moduleSize = EstimateModuleSize(sv.view, o, true);
        out.push_back(std::move(hit));
    }
    return out;
}

}  // namespace sv::vx
