/*
 * Paints a picture of how scanned input files become output documents under one profile.
 * ProfilePicture cuts the key into a mode, a folder choice and a second-barcode choice, builds
 * small tables of pages and documents from them, then draws the files on the left, the documents
 * on the right and a legend below. The helpers share one QPainter and do not restore its pen,
 * brush or font, so each sets what it depends on, and later drawing covers earlier drawing. All
 * positions are fixed pixels.
 */
#include "panels/ui/ProfilePicture.h"

#include "panels/ProfileShow.h"

#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace sv {

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 240;
constexpr int kPageW = 24;
constexpr int kPageH = 32;
// Four pixels more than a page is wide: the gap between neighbours.
constexpr int kPageStep = 28;

// How the code at the top of a page is drawn: not at all, as dark bars, as a chequered square or
// as orange bars.
enum class Mark { None, Barcode, Alternative, FolderId };

// Filled by position in braces below, so the order of the fields matters. A value of 0 draws no
// letter.
struct Page {
    Mark mark = Mark::None;
    char value = 0;       // the barcode value the page carries
    bool second = false;  // a second barcode beside the first
};

// The value becomes the file name, 'A' giving "A.pdf", and pages sets both the number of sheets
// drawn and the count printed below.
struct Document {
    char value;
    int pages;
};

const QColor kInk(30, 30, 30);
const QColor kFolderIdColour(230, 120, 20);
const QColor kDocumentColour(40, 90, 170);

void DrawBars(QPainter& p, QRectF area, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const int widths[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2, 1, 3};
    qreal x = area.left();
    for (std::size_t i = 0; i < std::size(widths) && x < area.right(); ++i) {
        // Even entries are bars and odd ones gaps. In an area 14 wide, bars start at 0, 4, 7 and
        // 12, and the last ends exactly at the edge; in one 12 wide only the first three are
        // drawn.
        if (i % 2 == 0) p.drawRect(QRectF(x, area.top(), widths[i], area.height()));
        x += widths[i] + 0.5;
    }
}

void DrawPage(QPainter& p, QPointF at, const Page& page) {
    const QRectF sheet(at, QSizeF(kPageW, kPageH));
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(170, 170, 170), 1));
    for (int line = 0; line < 3; ++line) {
        // Lines at 18, 22 and 26 below the top edge, clear of the code, which ends at 12.
        const qreal y = sheet.top() + 18 + line * 4;
        p.drawLine(QPointF(sheet.left() + 4, y), QPointF(sheet.right() - 4, y));
    }
    const QRectF code(sheet.left() + 3, sheet.top() + 3, 14, 9);
    switch (page.mark) {
        case Mark::None: break;
        case Mark::Barcode: DrawBars(p, code, kInk); break;
        case Mark::FolderId: DrawBars(p, code, kFolderIdColour); break;
        case Mark::Alternative: {
            // A two-dimensional symbol where the other pages carry bars.
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    // Fills the four corners and the centre of a 3 by 3 grid, 9 pixels square, the
                    // height of the code area.
                    if ((r + c) % 2 == 0) p.drawRect(QRectF(code.left() + c * 3, code.top() + r * 3, 3, 3));
                }
            }
            break;
        }
    }
    // Independent of mark, so the legend can show this barcode on an otherwise unmarked page. It
    // is drawn after the text lines because it lies over the lowest one.
    if (page.second) DrawBars(p, QRectF(sheet.left() + 3, sheet.bottom() - 8, 12, 5), QColor(0, 130, 60));
    if (page.value != 0) {
        p.setPen(kInk);
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(sheet.right() - 9, sheet.top() + 2, 8, 10), Qt::AlignCenter, QString(QChar(page.value)));
    }
}

void DrawLabel(QPainter& p, QRectF area, const QString& text, bool bold = false) {
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop, text);
}

// An input file: its pages side by side, framed, with its name above.
void DrawInputFile(QPainter& p, QPointF at, const QString& name, const std::vector<Page>& pages) {
    // Three pages give 92: the first starts 6 in, the last ends at 86, and 6 remain on the right.
    const qreal width = static_cast<qreal>(pages.size()) * kPageStep + 8;
    p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(at.x(), at.y() + 14, width, kPageH + 10), 4, 4);
    DrawLabel(p, QRectF(at.x(), at.y(), width, 14), name);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        DrawPage(p, QPointF(at.x() + 6 + static_cast<qreal>(i) * kPageStep, at.y() + 19), pages[i]);
    }
}

// The shape is filled, so a folder must be drawn before the documents inside it. The tab is 34
// wide at the top and slopes out to 40.
void DrawFolder(QPainter& p, QRectF area, const QString& name) {
    QPainterPath shape;
    shape.moveTo(area.left(), area.top() + 8);
    shape.lineTo(area.left(), area.bottom());
    shape.lineTo(area.right(), area.bottom());
    shape.lineTo(area.right(), area.top() + 8);
    shape.lineTo(area.left() + 40, area.top() + 8);
    shape.lineTo(area.left() + 34, area.top());
    shape.lineTo(area.left(), area.top());
    shape.closeSubpath();
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(255, 225, 140));
    p.drawPath(shape);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(area.left() + 4, area.top() + 9, area.width() - 8, 12), Qt::AlignLeft, name);
}

// A document: a stack of its pages with its name below.
void DrawDocument(QPainter& p, QPointF at, const Document& document) {
    // From the back sheet to the front one, each 3 pixels further right and down, so that the
    // first page ends on top, tinted.
    for (int i = document.pages - 1; i >= 0; --i) {
        const QRectF sheet(at.x() + i * 3, at.y() + i * 3, kPageW, kPageH);
        p.setPen(QPen(kDocumentColour, 1));
        p.setBrush(i == 0 ? QColor(235, 242, 255) : Qt::white);
        p.drawRect(sheet);
    }
    // The weight is not set here: it stays as the last text left it, which is bold after
    // DrawFolder.
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(kInk);
    // The name starts 42 below the top. A stack of four sheets reaches 41 and just clears it; five
    // would reach 44 and run into the text.
    p.drawText(QRectF(at.x() - 8, at.y() + kPageH + 10, kPageW + 28, 12), Qt::AlignHCenter,
               QString("%1.pdf").arg(QChar(document.value)));
    p.drawText(QRectF(at.x() - 8, at.y() + kPageH + 21, kPageW + 28, 12), Qt::AlignHCenter,
               QString("%1 pages").arg(document.pages));
}

void DrawArrow(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(kInk, 2));
    p.drawLine(from, to);
    QPolygonF head;
    // The head points right whatever the direction of the line, so this suits only arrows drawn
    // from left to right.
    head << to << QPointF(to.x() - 9, to.y() - 5) << QPointF(to.x() - 9, to.y() + 5);
    p.setBrush(kInk);
    p.drawPolygon(head);
}

}  // namespace

QImage ProfilePicture(const std::string& key) {
    // A key without a picture gives a null image. The test must come before the cuts below, since
    // substr throws when its start lies past the end of the text.
    if (!HasProfilePicture(key)) return {};
    // The first three characters are not used here. A key ending in "ColDirTwo" gives mode "Col",
    // folders true and second "Two".
    const std::string mode = key.substr(3, 3);
    const bool folders = key.substr(6, 3) == "Dir";
    const std::string second = key.substr(9, 3);

    const auto separator = [&](char value, bool alternative = false) {
        Page page{Mark::Barcode, value, second == "Two"};
        // The alternative flag counts only when second is "Alt"; otherwise separator('B', true) is
        // an ordinary barcode page.
        if (alternative && second == "Alt") page.mark = Mark::Alternative;
        return page;
    };
    const Page plain;
    std::vector<std::vector<Page>> files;
    std::vector<Document> documents;
    if (mode == "Ren") {
        files = {{separator('A'), plain, plain}, {separator('B', true), plain}};
        // The page counts are written by hand and must be changed together with the files. Here
        // each file becomes one document: three pages for A, two for B.
        documents = {{'A', 3}, {'B', 2}};
    } else if (mode == "Sep") {
        // One file is cut at its barcode pages: A and one page, then B and two, giving 2 and 3.
        files = {{separator('A'), plain, separator('B', true), plain, plain}};
        documents = {{'A', 2}, {'B', 3}};
    } else if (mode == "Col") {
        // The second file opens without a barcode, so its first page goes to A: 3 + 1 = 4. B has
        // its own page and one more.
        files = {{separator('A'), plain, plain}, {plain, separator('B', true), plain}};
        documents = {{'A', 4}, {'B', 2}};
    } else {
        // Any other mode: each page has a barcode, and A, B, A, B is sorted into two pages each.
        files = {{separator('A'), separator('B', true), separator('A'), separator('B', true)}};
        documents = {{'A', 2}, {'B', 2}};
    }
    // Only the first file gets this page, and it is not counted in the documents. The longest row
    // is then six pages, 176 wide, ending at 188, still left of the arrow at 210.
    if (second == "Fid") files.front().insert(files.front().begin(), Page{Mark::FolderId, 'F', false});

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawLabel(p, QRectF(10, 6, 220, 16), "Input files", true);
    DrawLabel(p, QRectF(290, 6, 220, 16), "Output documents", true);
    for (std::size_t i = 0; i < files.size(); ++i) {
        DrawInputFile(p, QPointF(12, 34 + static_cast<qreal>(i) * 70), QString("scan%1.tif").arg(i + 1), files[i]);
    }
    // At height 105, the middle of the folders, which run from 40 to 170.
    DrawArrow(p, QPointF(210, 105), QPointF(272, 105));

    // Without folders every document lies in "Output", even when second is "Fid". With them, "Fid"
    // puts both documents into one folder named after the Folder ID, and any other choice gives
    // each document a folder named by its own value.
    if (!folders) {
        DrawFolder(p, QRectF(290, 40, 210, 130), "Output");
        for (std::size_t i = 0; i < documents.size(); ++i) {
            DrawDocument(p, QPointF(320 + static_cast<qreal>(i) * 90, 70), documents[i]);
        }
    } else if (second == "Fid") {
        DrawFolder(p, QRectF(290, 40, 210, 130), "F (Folder ID)");
        for (std::size_t i = 0; i < documents.size(); ++i) {
            DrawDocument(p, QPointF(320 + static_cast<qreal>(i) * 90, 70), documents[i]);
        }
    } else {
        for (std::size_t i = 0; i < documents.size(); ++i) {
            // Folders are 100 wide at a step of 110, which leaves 10 between them.
            const qreal x = 290 + static_cast<qreal>(i) * 110;
            DrawFolder(p, QRectF(x, 40, 100, 130), QString(QChar(documents[i].value)));
            DrawDocument(p, QPointF(x + 34, 70), documents[i]);
        }
    }

    // The legend: what the marks on the pages mean.
    const qreal legendY = 190;
    DrawPage(p, QPointF(12, legendY), Page{Mark::Barcode, 0, false});
    DrawLabel(p, QRectF(40, legendY + 10, 110, 14), "Document ID");
    // One place is enough for the second entry, because second holds a single choice.
    qreal x = 160;
    if (second == "Two") {
        DrawPage(p, QPointF(x, legendY), Page{Mark::None, 0, true});
        DrawLabel(p, QRectF(x + 28, legendY + 10, 120, 14), "second barcode");
    } else if (second == "Alt") {
        DrawPage(p, QPointF(x, legendY), Page{Mark::Alternative, 0, false});
        DrawLabel(p, QRectF(x + 28, legendY + 10, 130, 14), "alternative type");
    } else if (second == "Fid") {
        DrawPage(p, QPointF(x, legendY), Page{Mark::FolderId, 0, false});
        DrawLabel(p, QRectF(x + 28, legendY + 10, 110, 14), "Folder ID page");
    }
    x = 330;
    // Explains the one case where a document runs over two files, and so the four pages of A.
    if (mode == "Col") DrawLabel(p, QRectF(x, legendY + 10, 180, 14), "scan2 continues document A");
    // Painting has to end before the image is handed back.
    p.end();
    return image;
}

}  // namespace sv
