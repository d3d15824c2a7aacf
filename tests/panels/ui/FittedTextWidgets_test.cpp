// The widgets that fit a user's long text into the width they are given: what each shows at a
// wide and a narrow width, and that a long text never makes them ask for more width. Widths are
// measured in the widgets' own fonts, so the cases hold in whatever font the machine has.
#include "panels/ui/FittedTextWidgets.h"

#include "panels/ui/PanelViewParts.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace sv {
namespace {

// The single character U+2026, not three dots. The title test relies on this when it removes one
// character to get the text before it.
const QString kEllipsis(QChar(0x2026));

QString LongPath() {
    // The folder grows in whole steps of 18 characters from 19 to 217, the first length not below
    // 200. With the file name the path has 230 characters, too long for the widths used here.
    QString folder = QStringLiteral("/srv/scans/received");
    while (folder.size() < 200) folder += QStringLiteral("/north-east-branch");
    return folder + QStringLiteral("/ORD-2002.pdf");
}

// A window holding the widget in a layout, as a panel holds it.
struct Holder {
    // Adding the widget to the layout makes it a child of the window. The tests can therefore
    // create widgets with a plain new, and the holder deletes them.
    explicit Holder(QWidget* widget) {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(widget);
    }
    void ShowAt(int width) {
        window.resize(width, 80);
        window.show();
        // Lets the pending resize and layout events run, so the widget has its final width before
        // a test reads the shortened text.
        QApplication::processEvents();
    }
    QWidget window;
};

TEST(FittedTextWidgetsTest, AListOfPathsShowsTheCurrentOneShortenedAndKeepsItsWidth) {
    // An empty list gives the reference size. Comparing with it avoids a fixed number of pixels,
    // which would depend on the font and the style.
    auto* empty = new PathComboBox;
    Holder emptyHolder(empty);
    auto* list = new PathComboBox;
    list->addItems({QStringLiteral("/in"), LongPath()});
    Holder holder(list);
    EXPECT_EQ(list->sizeHint().width(), empty->sizeHint().width()) << "the items do not size the box";
    EXPECT_EQ(list->minimumSizeHint().width(), empty->minimumSizeHint().width());

    holder.ShowAt(360);
    // A window cannot be made smaller than its layout's minimum, so a wider result would mean that
    // the long path had asked for room.
    EXPECT_EQ(holder.window.width(), 360);
    EXPECT_EQ(list->ShownText(), "/in") << "a short path as it is";
    list->setCurrentIndex(1);
    const QString shown = list->ShownText();
    EXPECT_TRUE(shown.endsWith("/ORD-2002.pdf")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(kEllipsis)) << shown.toStdString();
    // The part before the ellipsis must be an unchanged start of the path. Together with the file
    // name at the end, this shows that the cut is made in the middle.
    EXPECT_TRUE(LongPath().startsWith(shown.section(kEllipsis, 0, 0))) << "the folders begin as they did";
    EXPECT_LT(QFontMetrics(list->font()).horizontalAdvance(shown), list->width());
    EXPECT_EQ(list->currentText(), LongPath()) << "the item itself stays whole";
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), LongPath()) << "a screen reader reads it whole";
}

TEST(FittedTextWidgetsTest, APathLabelAsksForNoWidth) {
    auto* label = new PathLabel;
    Holder holder(label);
    // Measured while the label is still empty; setting the long path afterwards must not change
    // it.
    const int before = holder.window.minimumSizeHint().width();
    label->SetPath(LongPath());
    EXPECT_EQ(holder.window.minimumSizeHint().width(), before);
    holder.ShowAt(300);
    EXPECT_EQ(holder.window.width(), 300);
    EXPECT_TRUE(label->text().endsWith("/ORD-2002.pdf"));
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_EQ(label->Path(), LongPath());
    EXPECT_EQ(label->toolTip(), LongPath());
}

// The title's box as the style lays it out, in the frame's coordinates.
QRect TitleBox(FittedTitleFrame& frame) {
    // Takes the title as the frame shows it now, possibly shortened, and not the full one.
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = frame.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    return frame.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &frame);
}

TEST(FittedTextWidgetsTest, AFramesTitleEndsInAnEllipsisWhereItIsTooLong) {
    // Repeating the suffix brings the name from 48 to 201 characters before the type is added
    // behind it.
    QString name = QStringLiteral("Monthly invoices of the north-east branch office");
    while (name.size() < 200) name += QStringLiteral(" and more");
    const QString full = name + QStringLiteral("  [Type:  Session Report]");

    auto* frame = new FittedTitleFrame;
    // Styled before any measuring, since a bold title needs more room than a plain one.
    StylePanelFrame(frame, "frmRUC");  // a bold title, as the panels have it
    auto* inside = new QVBoxLayout(frame);
    inside->addWidget(new PathLabel(frame));
    Holder holder(frame);
    const int minimum = holder.window.minimumSizeHint().width();
    frame->SetFullTitle(full);
    EXPECT_EQ(holder.window.minimumSizeHint().width(), minimum) << "the title asks for no width";

    // Which width cuts the title depends on the machine's font, so the loop accepts either outcome
    // at each width. These flags make sure that both outcomes occurred.
    bool whole = false;
    bool cut = false;
    // The same frame is resized from wide to narrow, so the full title has to survive every
    // shortening.
    for (const int width : {8000, 600, 300}) {
        holder.ShowAt(width);
        SCOPED_TRACE(width);
        EXPECT_EQ(holder.window.width(), width);
        EXPECT_EQ(frame->FullTitle(), full);
        const QRect title = TitleBox(*frame);
        EXPECT_LE(title.right(), frame->width()) << "nothing cut at the frame's edge";
        if (frame->title() == full) {
            whole = true;
        } else {
            cut = true;
            EXPECT_TRUE(frame->title().endsWith(kEllipsis));
            // Without its last character, the ellipsis, the shown title must be a start of the
            // full one. Titles lose their end, whereas paths lose their middle.
            EXPECT_TRUE(full.startsWith(frame->title().chopped(1)));
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(frame);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), full);
    }
    EXPECT_TRUE(whole && cut) << "both a wide and a narrow frame were seen";
}

}  // namespace
}  // namespace sv
