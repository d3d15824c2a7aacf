/*
 * Paints icons with QPainter from a table that maps each key to a drawing function. ProgramIcon
 * looks up the key and has Paint run the drawing once per pixel size, scaled from the common grid,
 * so lines are drawn afresh at each size. The drawings share small shape helpers, which set the
 * pen and brush they need and leave them changed for whatever follows. Later shapes cover earlier
 * ones, so the order of calls within a drawing matters. Only the table is kept between calls; the
 * pictures are painted again for each request.
 */
#include "foundation/ui/ProgramIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace sv {

namespace {

// Every drawing is made on a 32 x 32 grid.
using Drawing = std::function<void(QPainter&)>;

const QColor kInk(0x24, 0x3b, 0x53);
const QColor kBlue(0x2f, 0x7f, 0xc8);
const QColor kPaper(0xfb, 0xfc, 0xfe);
const QColor kGreen(0x2e, 0xa0, 0x4f);
const QColor kRed(0xd2, 0x3a, 0x32);
const QColor kAmber(0xf0, 0xa8, 0x24);

QPen Pen(const QColor& colour, double width = 1.6) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The top right corner is cut off by 5 units, so r must be wider and higher than that. For
// QRectF(5, 2, 20, 26) the cut runs from (20, 2) to (25, 7).
void Page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
}

// The ten bars and the gaps of 1 between them take 23.3 units in width, whatever the height; from
// x = 4 the last bar ends at 27.3.
void Bars(QPainter& p, double x, double y, double h) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const double widths[] = {1.5, 0.8, 2.2, 0.8, 1.5, 2.2, 0.8, 1.5, 0.8, 2.2};
    for (double w : widths) {
        p.drawRect(QRectF(x, y, w, h));
        x += w + 1.0;
    }
}

// A page with a barcode under a magnifying glass whose lens is centred at `lens`: the tray
// pictures of a running session, the lens moving round the page.
void PageUnderLens(QPainter& p, QPointF lens) {
    Page(p, QRectF(5, 2, 20, 26));
    Bars(p, 8, 7, 16);
    const double radius = 6.5;
    // A unit vector at 45 degrees, pointing down and right because y grows downwards. Multiplied
    // by the radius it gives the point on the rim where the handle starts; the handle is 6.5 units
    // long.
    const QPointF handle(0.7071, 0.7071);
    p.setPen(Pen(kInk, 3.2));
    p.drawLine(lens + handle * radius, lens + handle * (radius + 6.5));
    p.setPen(Pen(kInk, 2));
    // The lens is painted last and half transparent, so the page and bars show through it while it
    // covers the start of the handle.
    p.setBrush(QColor(0x9c, 0xd0, 0xf5, 0xa0));
    p.drawEllipse(lens, radius, radius);
}

void Folder(QPainter& p, const QColor& fill) {
    QPainterPath path;
    path.moveTo(3, 9);
    path.lineTo(12, 9);
    path.lineTo(14, 12);
    path.lineTo(29, 12);
    path.lineTo(29, 27);
    path.lineTo(3, 27);
    path.closeSubpath();
    p.setPen(Pen(kInk));
    p.setBrush(fill);
    p.drawPath(path);
}

void Tray(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(QColor(0xdd, 0xe6, 0xef));
    // The rim at y = 19 dips to 23 between x = 10 and 22, which leaves a hollow below the arrows
    // of "Input" and "Output".
    QPainterPath path;
    path.moveTo(3, 19);
    path.lineTo(10, 19);
    path.lineTo(12, 23);
    path.lineTo(20, 23);
    path.lineTo(22, 19);
    path.lineTo(29, 19);
    path.lineTo(29, 28);
    path.lineTo(3, 28);
    path.closeSubpath();
    p.drawPath(path);
}

// The two points must differ, as the direction is divided by their distance. The tip reaches 2
// units beyond `to`, which callers have to allow for.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(Pen(colour, 3));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    // u points along the arrow and n across it. From (16, 3) to (16, 17) u is (0, 1) and n is (-1,
    // 0), so the head has its tip at (16, 19) and its base corners at (11, 12) and (21, 12).
    const QPointF u(d.x() / len, d.y() / len);
    const QPointF n(-u.y(), u.x());
    QPolygonF head{to + u * 2, to - u * 5 + n * 5, to - u * 5 - n * 5};
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

void Chart(QPainter& p) {
    p.setPen(Pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 4), QPointF(5, 27));
    p.drawLine(QPointF(5, 27), QPointF(28, 27));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // Each column ends at y = 26, just above the axis line at 27; a new one needs top plus height
    // equal to 26.
    p.drawRect(QRectF(8, 17, 4, 9));
    p.setBrush(kGreen);
    p.drawRect(QRectF(14, 10, 4, 16));
    p.setBrush(kAmber);
    p.drawRect(QRectF(20, 14, 4, 12));
}

const std::map<std::string, Drawing>& Drawings() {
    // Built on the first call and kept, so iterators and references into it stay valid. Keys are
    // matched with case.
    static const std::map<std::string, Drawing> drawings{
        {"Open", [](QPainter& p) {
             Folder(p, QColor(0xf6, 0xd3, 0x7a));
             Arrow(p, {16, 24}, {16, 5}, kBlue);
         }},
        {"Save", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
             p.setBrush(kPaper);
             p.drawRect(QRectF(9, 4, 14, 9));
             p.setBrush(QColor(0xdd, 0xe6, 0xef));
             p.drawRect(QRectF(8, 18, 16, 10));
         }},
        {"Monitor", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kPaper);
             QPainterPath eye;
             eye.moveTo(3, 16);
             // A quadratic curve goes only halfway to its control point: the lids reach y = 9.5
             // and 22.5, which leaves room for the iris from 10.5 to 21.5.
             eye.quadTo(16, 3, 29, 16);
             eye.quadTo(16, 29, 3, 16);
             p.drawPath(eye);
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(16, 16), 5.5, 5.5);
             p.setBrush(kInk);
             p.drawEllipse(QPointF(16, 16), 2.2, 2.2);
         }},
        {"Start", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF{{8, 4}, {27, 16}, {8, 28}});
         }},
        {"Previous", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kBlue);
             p.drawPolygon(QPolygonF{{24, 5}, {8, 16}, {24, 27}});
         }},
        {"Next", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kBlue);
             p.drawPolygon(QPolygonF{{8, 5}, {24, 16}, {8, 27}});
         }},
        {"Pause", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kAmber);
             p.drawRoundedRect(QRectF(7, 5, 6, 22), 1.5, 1.5);
             p.drawRoundedRect(QRectF(19, 5, 6, 22), 1.5, 1.5);
         }},
        {"Cancel", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kRed);
             p.drawRoundedRect(QRectF(6, 6, 20, 20), 3, 3);
         }},
        {"Documents", [](QPainter& p) {
             Page(p, QRectF(10, 3, 18, 22));
             // The front page is opaque and hides most of the one behind, which shows 5 units
             // further right and up.
             Page(p, QRectF(5, 8, 18, 22));
             Bars(p, 8, 13, 7);
         }},
        {"Reports", [](QPainter& p) { Chart(p); }},
        {"MagTL", [](QPainter& p) { PageUnderLens(p, {11, 10}); }},
        {"MagTR", [](QPainter& p) { PageUnderLens(p, {19, 10}); }},
        {"MagBR", [](QPainter& p) { PageUnderLens(p, {19, 19}); }},
        {"MagBL", [](QPainter& p) { PageUnderLens(p, {11, 19}); }},
        {"HelpY", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kAmber);
             p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
             QFont font;
             font.setBold(true);
             // A pixel size counts in grid units here and so grows with the painter's scale like
             // the shapes do.
             font.setPixelSize(18);
             p.setFont(font);
             // Text is drawn in the pen's colour, not the brush's.
             p.setPen(kInk);
             p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {"lt", [](QPainter& p) {
             Page(p, QRectF(6, 3, 20, 26));
             Bars(p, 9, 8, 9);
             p.setPen(Pen(kBlue, 2.2));
             p.drawLine(QPointF(9, 22), QPointF(23, 22));
         }},
        {"Input", [](QPainter& p) {
             Tray(p);
             Arrow(p, {16, 3}, {16, 17}, kBlue);
         }},
        {"Output", [](QPainter& p) {
             Tray(p);
             Arrow(p, {16, 17}, {16, 3}, kGreen);
         }},
        {"Profile", [](QPainter& p) {
             for (int i = 0; i < 3; ++i) {
                 // The rows lie at y = 7, 16 and 25, with their knobs at x = 11, 21 and 14. Each
                 // knob comes after its line in order to cover it.
                 const double y = 7 + i * 9;
                 p.setPen(Pen(kInk, 2));
                 p.drawLine(QPointF(4, y), QPointF(28, y));
                 p.setBrush(i == 1 ? kAmber : kBlue);
                 p.setPen(Pen(kInk));
                 p.drawEllipse(QPointF(i == 0 ? 11 : i == 1 ? 21 : 14, y), 3.5, 3.5);
             }
         }},
        {"Barcodes", [](QPainter& p) {
             Bars(p, 4, 6, 20);
             p.setPen(Pen(kRed, 1.4));
             p.drawLine(QPointF(2, 16), QPointF(30, 16));
         }},
        {"Scripts", [](QPainter& p) {
             Page(p, QRectF(5, 3, 18, 24));
             p.setPen(Pen(kInk, 1.4));
             // The lines lie at y = 9, 13, 17 and 21 and end at x = 19 and 15 in turn, like uneven
             // text.
             for (int i = 0; i < 4; ++i) p.drawLine(QPointF(8, 9 + i * 4), QPointF(19 - (i % 2) * 4, 9 + i * 4));
             p.setPen(Pen(kAmber, 3));
             p.drawLine(QPointF(17, 28), QPointF(28, 17));
             p.setPen(Pen(kInk, 1));
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(28.5, 16.5), 2, 2);
         }},
        {"Status", [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kPaper);
             p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
             p.setPen(Pen(kGreen, 2.2));
             // A polyline is neither closed nor filled, so the paper brush set above has no effect
             // on it.
             p.drawPolyline(QPolygonF{{5, 17}, {11, 17}, {14, 10}, {18, 24}, {21, 14}, {27, 14}});
         }},
    };
    return drawings;
}

QPixmap Paint(const Drawing& drawing, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content; without the fill the unpainted parts would not be
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit grid to the pixels, for example by 0.5 for size 16 and 1.5 for size 48. It
    // has to come before the drawing runs.
    painter.scale(size / 32.0, size / 32.0);
    drawing(painter);
    return pixmap;
}

}  // namespace

QIcon ProgramIcon(const std::string& key) {
    const auto found = Drawings().find(key);
    if (found == Drawings().end()) return {};
    QIcon icon;
    // Qt picks the closest of these sizes when the icon is shown. A call costs five paintings, so
    // callers that need a picture often should keep the icon.
    for (const int size : {16, 24, 32, 48, 64}) icon.addPixmap(Paint(found->second, size));
    return icon;
}

// The keys come in the map's byte order, not in toolbar order: capitals sort first, so "Barcodes"
// leads and "lt" is last.
std::vector<std::string> ProgramIconKeys() {
    std::vector<std::string> keys;
    for (const auto& [key, drawing] : Drawings()) keys.push_back(key);
    return keys;
}

}  // namespace sv
