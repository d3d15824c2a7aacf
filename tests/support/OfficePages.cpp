/*
 * Draws seeded office pages with Qt, either into a canvas's grey pixels or into a PDF. Both ways
 * first make sure of a GUI application and the fonts, then wrap the target in a Drawing and let
 * DrawKind pick the page's routine. The routines lay out in one system of 2480 x 3508 units, which
 * Drawing scales to the device. They take their chance from a single Words generator, so the order
 * of its calls shapes the page.
 */
#include "tests/support/OfficePages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <clocale>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace sv::vx::test {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFontFiles[] = {"DejaVuSans.ttf",  "DejaVuSans-Bold.ttf",  "DejaVuSerif.ttf",
                                      "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};

// The GUI application Qt draws text in, and the fonts loaded into it: made once.
void PrepareFonts() {
    // A static's initialiser runs once, even with several threads calling; if it throws, the next
    // call tries again.
    static const bool ready = [] {
        if (QCoreApplication::instance() == nullptr) {
            // Qt sets the locale from the environment when its application starts.
            const std::string locale = std::setlocale(LC_ALL, nullptr);
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            // QGuiApplication refers to argc and argv for as long as it lives, hence the statics.
            static int argc = 1;
            static char name[] = "pages";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);  // lives as long as the program
            // The earlier name was copied into a string because a later setlocale call may
            // overwrite the buffer it came from.
            std::setlocale(LC_ALL, locale.c_str());
        } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
            throw std::runtime_error("office pages: text is drawn only within a GUI application");
        }
        for (const char* file : kFontFiles)
            if (QFontDatabase::addApplicationFont(QString(kFontFolder) + file) < 0)
                throw std::runtime_error(std::string("office pages: cannot load the font ") + kFontFolder + file);
        return true;
    }();
    (void)ready;
}

// Sizes are pixels of the 300 dpi layout, so the painter's scale resizes text along with lines: 42
// pixels are 42 / 300 x 72, about 10 points. Hinting is off so that glyphs aren't fitted to the
// pixel grid and keep their proportions at other scales.
QFont Font(const char* family, int pixels, bool bold = false, bool italic = false) {
    QFont f{QString(family)};
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";

constexpr const char* kWords[] = {
    "the",      "of",        "and",      "to",        "in",        "a",        "is",        "that",     "for",
    "it",       "as",        "was",      "with",      "be",        "by",       "on",        "not",      "he",
    "this",     "are",       "or",       "his",       "from",      "at",       "which",     "but",      "have",
    "an",       "had",       "they",     "you",       "were",      "their",    "one",       "all",      "we",
    "can",      "her",       "has",      "there",     "been",      "if",       "more",      "when",     "will",
    "would",    "who",       "so",       "no",        "invoice",   "payment",  "account",   "delivery", "order",
    "customer", "balance",   "received", "statement", "quarterly", "office",   "following", "agreement",
    "enclosed", "reference", "schedule", "period",    "amount",    "please",   "regards",   "department",
    "service",  "contract",  "document", "review",    "request",   "approved", "within",    "whether",
    "supply",   "quantity",  "shipping", "warehouse", "subject",   "July",     "Monday",    "attached",
    "policy",   "number",    "total",    "signature", "county",    "Mr",       "Smith",     "Hamilton"};

// The page's source of chance. A seed repeats its draws, since mt19937's output is fixed by the
// standard and reduced by a plain modulo; a draw added in a drawing routine, or a change to
// kWords, alters the pages that existing seeds give. Number(below) gives 0 to below - 1 and needs
// below above zero.
class Words {
public:
    explicit Words(unsigned seed) : rng_(seed) {}
    std::string Next() { return kWords[rng_() % std::size(kWords)]; }
    unsigned Number(unsigned below) { return rng_() % below; }
    // A sentence of n words, capitalised, with a full stop.
    std::string Sentence(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? " " : "") + Next();
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        if (Number(3) == 0) s.insert(s.find(' ') + 1, std::to_string(Number(9000) + 10) + " ");
        return s + ".";
    }

private:
    std::mt19937 rng_;
};

// Draws on a device of width x height pixels with a painter; scale makes an A4 page's layout at
// 300 dpi fit the device.
class Drawing {
public:
    Drawing(QPaintDevice* device, int width, int height) : painter_(device) {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
        // A device 1240 pixels wide gets a factor of 0.5, so a 42-pixel font comes out at 21 and a
        // pen of 4 at 2.
        painter_.scale(width / 2480.0, height / 3508.0);
        painter_.setPen(Qt::black);
    }
    QPainter& Painter() { return painter_; }
    // Text with its baseline at y from x, in the font.
    void Text(double x, double y, const QFont& font, const std::string& text) {
        painter_.setFont(font);
        painter_.drawText(QPointF(x, y), QString::fromStdString(text));
    }
    // A paragraph of sentences set in lines between x0 and x1 from baseline y; returns the
    // baseline of its next line.
    double Paragraph(double x0, double x1, double y, double leading, const QFont& font, Words& words, int lines) {
        // Fills lines greedily: words are added until the next would pass the width, then the line
        // is drawn and that word opens the following one. The word left over after the last line
        // is dropped. The result is y + lines x leading: 8 lines from 1140 at 60 give 1620.
        const QFontMetricsF m(font);
        std::string line;
        int done = 0;
        std::vector<std::string> sentenceWords;
        while (done < lines) {
            const std::string w = words.Next();
            const std::string next = line.empty() ? w : line + " " + w;
            if (m.horizontalAdvance(QString::fromStdString(next)) > x1 - x0) {
                Text(x0, y, font, line + (words.Number(5) == 0 ? "." : ""));
                y += leading;
                ++done;
                line = w;
            } else {
                line = next;
            }
        }
        return y;
    }
    // Puts back the plain black pen, from which later text takes its colour; a pen set directly on
    // Painter() is lost with this call, as with Line.
    void Box(double x0, double y0, double x1, double y1, double pen) {
        painter_.setPen(QPen(Qt::black, pen));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRectF(x0, y0, x1 - x0, y1 - y0));
        painter_.setPen(Qt::black);
    }
    void Line(double x0, double y0, double x1, double y1, double pen) {
        painter_.setPen(QPen(Qt::black, pen));
        painter_.drawLine(QPointF(x0, y0), QPointF(x1, y1));
        painter_.setPen(Qt::black);
    }
    // Paints without an outline over what lies beneath, so shading has to come before the text and
    // rules on it.
    void Fill(double x0, double y0, double x1, double y1, int grey) {
        painter_.fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), QColor(grey, grey, grey));
    }

private:
    QPainter painter_;
};


// A business letter: letterhead, addresses, date, 31 lines of body text, closing; 42 lines
// of 10-point DejaVu Sans (42 pixels) in all.
void DrawLetter(Drawing& d, Words& words) {
    const QFont body = Font(kSans, 42), bold = Font(kSans, 42, true);
    d.Text(300, 330, Font(kSans, 72, true), "Hamilton & Smith Supplies");
    d.Text(300, 400, Font(kSans, 34), "12 Quarry Lane, Northfield  -  Telephone 0123 456 789");
    d.Line(300, 440, 2180, 440, 3);
    double y = 620;
    for (const char* line : {"Mr J. Whitaker", "Purchasing Department", "Riverside Industrial Estate",
                             "Lower Marsh Road"}) {
        d.Text(300, y, body, line);
        y += 60;
    }
    d.Text(1700, 620, body, std::to_string(3 + words.Number(25)) + " July 2024");
    y += 60;
    d.Text(300, y, bold, "Re: account " + std::to_string(10000 + words.Number(89999)) + ", statement of balance");
    y += 120;
    d.Text(300, y, body, "Dear Mr Whitaker,");
    y += 100;
    // The 31 lines and four gaps take y from 1140 to 1140 + 31 x 60 + 4 x 40 = 3160, which puts
    // the name at 3400. The page ends at 3508, so little room is left for longer paragraphs.
    for (int lines : {8, 9, 7, 7}) {
        y = d.Paragraph(300, 2180, y, 60, body, words, lines);
        y += 40;
    }
    d.Text(300, y + 40, body, "Yours sincerely,");
    d.Text(300, y + 240, body, "A. Hamilton, Accounts Manager");
}

// A form: title, fields of labels and boxes with typed values, check boxes, a ruled box for
// remarks and a signature line.
void DrawForm(Drawing& d, Words& words) {
    const QFont label = Font(kSans, 34), value = Font(kMono, 40), title = Font(kSans, 70, true);
    d.Text(250, 330, title, "Delivery Claim Form");
    d.Text(250, 400, label, "Please complete in block capitals and return within 14 days.");
    double y = 560;
    const char* labels[] = {"Customer name", "Account number", "Order reference", "Date of delivery",
                            "Delivery address", "Town",           "Postcode",        "Telephone",
                            "Goods affected", "Quantity",        "Amount claimed"};
    for (const char* l : labels) {
        d.Text(250, y + 60, label, l);
        d.Box(900, y, 2230, y + 90, 3);
        d.Text(930, y + 62, value, words.Next() + " " + std::to_string(words.Number(99999)) + " " + words.Next());
        y += 130;
    }
    y += 40;
    d.Text(250, y, Font(kSans, 38, true), "Reason for the claim");
    y += 40;
    for (int k = 0; k < 6; ++k) {
        // k % 3 is the column and k / 3, an integer division, the row: k = 4 lands at x = 910, one
        // row down.
        const double x = 250 + (k % 3) * 660, yy = y + (k / 3) * 80;
        d.Box(x, yy, x + 50, yy + 50, 3);
        if (words.Number(3) == 0) d.Line(x + 8, yy + 25, x + 42, yy + 42, 4), d.Line(x + 42, yy + 42, x + 48, yy + 4, 4);
        d.Text(x + 80, yy + 42, label, words.Next() + " " + words.Next());
    }
    y += 220;
    d.Text(250, y, Font(kSans, 38, true), "Remarks");
    d.Box(250, y + 30, 2230, y + 560, 3);
    // Five rules, at y + 130 to y + 530. The remarks' baselines start at y + 118 with the same
    // step of 100, so the text sits 12 above the rules.
    for (double ry = y + 130; ry < y + 560; ry += 100) d.Line(280, ry, 2200, ry, 1.5);
    d.Paragraph(290, 2190, y + 118, 100, Font(kSerif, 38, false, true), words, 4);
    y += 700;
    d.Text(250, y, label, "Signature");
    d.Line(520, y + 5, 1300, y + 5, 2);
    d.Text(1400, y, label, "Date");
    d.Line(1520, y + 5, 2230, y + 5, 2);
    d.Text(250, 3330, Font(kSans, 26), "Form DC-7 (rev. 3). Claims received after 14 days cannot be considered.");
}

// A table: title, a ruled table of 34 rows by 7 columns with a shaded header, totals.
void DrawTable(Drawing& d, Words& words) {
    d.Text(200, 320, Font(kSans, 64, true), "Quarterly Stock Statement");
    d.Text(200, 390, Font(kSans, 34), "Warehouse 4, period ending 30 September");
    const double x[] = {200, 420, 1000, 1250, 1500, 1780, 2020, 2280};
    const double top = 480, row = 80;
    constexpr int kRows = 34;
    d.Fill(x[0], top, x[7], top + row, 210);
    const char* heads[] = {"Item", "Description", "Unit", "Opening", "Received", "Issued", "Closing"};
    const QFont head = Font(kSans, 34, true), cell = Font(kSans, 34);
    for (int c = 0; c < 7; ++c) d.Text(x[c] + 15, top + 55, head, heads[c]);
    for (int r = 1; r <= kRows; ++r) {
        const double y = top + r * row + 55;
        d.Text(x[0] + 15, y, cell, "A" + std::to_string(1000 + words.Number(8999)));
        d.Text(x[1] + 15, y, cell, words.Next() + " " + words.Next());
        d.Text(x[2] + 15, y, cell, words.Number(2) ? "box" : "each");
        for (int c = 3; c < 7; ++c) {
            const std::string n = std::to_string(words.Number(20000));
            const QFontMetricsF m(cell);
            // Right-aligned by measuring: the digits end 15 before the column's right edge, so at
            // 1485 in column 3, however many there are.
            d.Text(x[c + 1] - 15 - m.horizontalAdvance(QString::fromStdString(n)), y, cell, n);
        }
    }
    // The header adds a row, so the bottom is 480 + 35 x 80 = 3280 and the totals' baseline 3350.
    const double bottom = top + (kRows + 1) * row;
    for (int r = 0; r <= kRows + 1; ++r) d.Line(x[0], top + r * row, x[7], top + r * row, r == 1 ? 4 : 2);
    for (double cx : x) d.Line(cx, top, cx, bottom, 2);
    d.Text(x[5] - 60, bottom + 70, head, "Totals");
    d.Text(x[6] + 15, bottom + 70, cell, std::to_string(100000 + words.Number(99999)));
}

// Mixed fonts and sizes: headings, serif and sans paragraphs, a monospaced block, small print,
// a block of text turned 25 degrees (a stamp) and a line up the margin.
void DrawMixedFonts(Drawing& d, Words& words) {
    QPainter& p = d.Painter();
    d.Text(200, 330, Font(kSerif, 100, true), "Annual Review");
    d.Text(200, 430, Font(kSans, 58), "Operations and customer service");
    double y = d.Paragraph(200, 2280, 560, 66, Font(kSerif, 46), words, 8);
    y = d.Paragraph(200, 1350, y + 40, 50, Font(kSans, 34), words, 16);
    y = d.Paragraph(200, 2280, y + 60, 60, Font(kMono, 38), words, 6);
    d.Text(200, y + 60, Font(kSans, 50, true), "Results by region");
    y = d.Paragraph(200, 2280, y + 150, 72, Font(kSerif, 54, false, true), words, 5);
    y = d.Paragraph(200, 2280, y + 40, 58, Font(kSans, 42, true), words, 4);
    // The blocks above have fixed line counts, so y + 40 comes to 3170 and wins; the floor of 3150
    // takes over if they get shorter.
    d.Paragraph(200, 2280, std::max(y + 40, 3150.0), 36, Font(kSans, 26), words, 5);
    // The stamp, beside the narrow paragraph.
    p.save();
    // From here the origin is the stamp's centre, and the negative angle turns it anticlockwise.
    // Turned, the 640 x 400 box spans about 1375 to 2125 across and 1283 to 1917 down, clear of
    // the narrow paragraph, which stops at 1350.
    p.translate(1750, 1600);
    p.rotate(-25);
    d.Box(-320, -200, 320, 200, 6);
    d.Text(-270, -110, Font(kSans, 60, true), "RECEIVED");
    d.Paragraph(-270, 290, -30, 52, Font(kSans, 40), words, 4);
    p.restore();
    // Up the left margin.
    p.save();
    // After the turn x runs up the page, so the line climbs from y = 2900, 120 from the left edge
    // and outside the text's margin of 200.
    p.translate(120, 2900);
    p.rotate(-90);
    d.Text(0, 0, Font(kSans, 34), "Printed on recycled paper - " + words.Sentence(6));
    p.restore();
}

// Line art: rings, bands of sine waves and two fine gratings a few degrees apart (moire).
void DrawLineArt(Drawing& d, Words& words) {
    QPainter& p = d.Painter();
    d.Text(200, 300, Font(kSans, 64, true), "Figure " + std::to_string(1 + words.Number(9)) + ": patterns");
    p.setPen(QPen(Qt::black, 4));
    p.setBrush(Qt::NoBrush);
    for (double r = 20; r < 520; r += 18) p.drawEllipse(QPointF(700, 1000), r, r);
    for (int band = 0; band < 24; ++band) {
        QPainterPath path;
        for (int x = 0; x <= 1000; x += 5) {
            // Bands lie 22 apart and swing 40 either way, with the phase moved by 0.3 radian from
            // one to the next. With the 900 taken off below, they reach from about 560 to 1146.
            const double yy = 1500 + band * 22 + 40 * std::sin(x / 90.0 + band * 0.3);
            if (x == 0) path.moveTo(1300 + x, yy - 900);
            else path.lineTo(1300 + x, yy - 900);
        }
        p.drawPath(path);
    }
    p.setPen(QPen(Qt::black, 3));
    p.save();
    p.setClipRect(QRectF(200, 1700, 2080, 1500));
    // The lines run from 1600 to 3300, past the clip at 1700 and 3200, so their ends don't show.
    // Leaning 140 and 260 over a height of 1700, the gratings stand about 4.7 and 8.7 degrees from
    // upright.
    for (double x = 0; x < 2400; x += 14) p.drawLine(QPointF(x, 1600), QPointF(x + 140, 3300));
    for (double x = 0; x < 2400; x += 14) p.drawLine(QPointF(x, 1600), QPointF(x + 260, 3300));
    p.restore();
    // Drawn after the restore, since the clip would cut off a caption at 3330.
    d.Text(200, 3330, Font(kSans, 34), words.Sentence(9));
}

// A fresh generator for the page makes its content depend on kind and seed, not on pages drawn
// before.
void DrawKind(Drawing& d, OfficePage kind, unsigned seed) {
    Words words(seed);
    switch (kind) {
        case OfficePage::Letter: DrawLetter(d, words); break;
        case OfficePage::Form: DrawForm(d, words); break;
        case OfficePage::Table: DrawTable(d, words); break;
        case OfficePage::MixedFonts: DrawMixedFonts(d, words); break;
        case OfficePage::LineArt: DrawLineArt(d, words); break;
    }
}

}  // namespace

const char* OfficePageName(OfficePage kind) {
    switch (kind) {
        case OfficePage::Letter: return "letter";
        case OfficePage::Form: return "form";
        case OfficePage::Table: return "table";
        case OfficePage::MixedFonts: return "mixed fonts";
        case OfficePage::LineArt: return "line art";
    }
    return "";
}

// Looks for the files without loading them, so it needs no GUI application and can be asked before
// drawing.
bool OfficeFontsFound() {
    for (const char* file : kFontFiles)
        if (!QFile::exists(QString(kFontFolder) + file)) return false;
    return true;
}

void DrawOfficePage(PageCanvas& canvas, OfficePage kind, unsigned seed) {
    PrepareFonts();
    // The image wraps the canvas's memory, with the width as bytes per line, so the painter writes
    // straight into it; this needs one byte a pixel and no padding between rows. It is declared
    // before the Drawing, whose painter must end before the image goes.
    QImage image(canvas.Pixels(), canvas.Width(), canvas.Height(), canvas.Width(), QImage::Format_Grayscale8);
    Drawing d(&image, canvas.Width(), canvas.Height());
    DrawKind(d, kind, seed);
}

void WriteOfficePdf(const std::string& path, OfficePage kind, unsigned seed) {
    PrepareFonts();
    QPdfWriter pdf(QString::fromStdString(path));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Zero margins and the resolution are set before width() and height() are read: the page then
    // measures about 2480 x 3508 and the scale is close to 1.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    pdf.setCreator("Sortivo tests");
    {
        // The scope ends the painter, which completes the PDF, before the file is looked for.
        Drawing d(&pdf, pdf.width(), pdf.height());
        DrawKind(d, kind, seed);
    }
    if (!QFile::exists(QString::fromStdString(path))) throw std::runtime_error("office pages: cannot write " + path);
}

// A 2480 x 3508 canvas gives a centre near (1786, 140) and a module of 3 pixels; the fractions
// carry the spot over to other resolutions.
SeparatorSpot SeparatorSpotOf(const PageCanvas& canvas) {
    return {canvas.Width() * 0.72, canvas.Height() * 0.04, canvas.Width() / 2480.0 * 3};
}

Raster OfficePageWith(OfficePage kind, unsigned seed, const std::string& value, int bitsPerPixel,
                      double degrees, int dpi) {
    PageCanvas canvas(dpi);
    DrawOfficePage(canvas, kind, seed);
    // The symbol goes on after the page, so that the page's drawing can't cover it, and before
    // Finish makes the raster.
    if (!value.empty()) {
        const SeparatorSpot at = SeparatorSpotOf(canvas);
        canvas.Place(ZxSymbol(ZXing::BarcodeFormat::Code128, value, 30), at.cx, at.cy, at.unit, degrees);
    }
    return canvas.Finish(bitsPerPixel);
}

}  // namespace sv::vx::test
