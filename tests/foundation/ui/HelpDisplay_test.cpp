/*
 * Checks how a help number becomes a page and how that page is shown in the help window.
 * HelpTopicPage looks for the page beside the file named by gHelpFile, HelpDisplay shows it in its
 * browser, and ShowHelpTopic passes a number to the display that is installed. The help file and
 * the installed display are global, so tests that change them put the old value back. The last
 * tests use the pages that come with the program.
 */
#include "foundation/ui/HelpDisplay.h"
#include "foundation/ui/HelpTopics.h"

#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace sv {
namespace {

// A help folder of its own for each test, with gHelpFile pointing into it.
class HelpDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gHelpFile();
        // gHelpFile() returns a reference, so this assignment changes the global path until
        // TearDown restores it.
        gHelpFile() = dir_.Write("index.html", "<html><body><h1>Contents</h1></body></html>");
        topic_ = dir_.Write("15-main-window.html",
                            "<html><body><a href='index.html'>back</a> <a href='https://example.org/x'>web</a> "
                            "<a href='file:///etc/passwd'>file</a> <a href='ftp://example.org/'>ftp</a>"
                            "</body></html>");
        // Begins with the same digits as topic 15, so a lookup that compared only the start of the
        // name could pick the wrong page.
        dir_.Write("150-other.html", "<html></html>");
    }
    void TearDown() override { gHelpFile() = saved_; }

    // Gives the file name of the page in the browser. The tests call it after a topic has been
    // shown, when there is a browser to ask.
    std::string Shown() const {
        return QFileInfo(display_.Browser()->source().toLocalFile()).fileName().toStdString();
    }

    test::TempDir dir_;
    std::string saved_;
    std::string topic_;
    HelpDisplay display_{nullptr};
};

TEST_F(HelpDisplayTest, TopicsByNumberAndTheContents) {
    EXPECT_EQ(HelpTopicPage(gHelpFile(), 15), topic_);
    // 1 is the start of both 15 and 150 and must still find no page.
    EXPECT_EQ(HelpTopicPage(gHelpFile(), 1), "");
    EXPECT_EQ(HelpTopicPage(gHelpFile(), 0), "");
    EXPECT_EQ(HelpTopicPage(gHelpFile(), -15), "");

    EXPECT_FALSE(display_.ShowTopic(0));
    EXPECT_EQ(display_.Window(), nullptr) << "0 shows nothing";
    EXPECT_TRUE(display_.ShowTopic(15));
    EXPECT_EQ(Shown(), "15-main-window.html");
    EXPECT_TRUE(display_.Window()->isVisible());
    EXPECT_TRUE(display_.ShowTopic(77)) << "a number without a page shows the contents";
    EXPECT_EQ(Shown(), "index.html");

    display_.CloseAll();
    // Closing hides the window but keeps it, so Window() can still be used afterwards.
    EXPECT_FALSE(display_.Window()->isVisible());
    display_.CloseAll();  // again: nothing to close
}

TEST_F(HelpDisplayTest, OnlyWebLinksLeaveTheWindow) {
    std::vector<QUrl> external;
    display_.openExternal = [&](const QUrl& url) { external.push_back(url); };
    ASSERT_TRUE(display_.ShowTopic(15));
    QTextBrowser* browser = display_.Browser();
    // The signal is emitted directly, as a click on such a link would do. Of the five links the
    // two with http and https reach openExternal; the others are dropped, and the page stays in
    // all five cases.
    for (const char* link : {"file:///etc/passwd", "ftp://example.org/", "mailto:a@b.c", "https://example.org/x",
                             "http://example.org/y"}) {
        emit browser->anchorClicked(QUrl(QString::fromUtf8(link)));
        EXPECT_EQ(Shown(), "15-main-window.html") << link;
    }
    EXPECT_EQ(external, (std::vector<QUrl>{QUrl("https://example.org/x"), QUrl("http://example.org/y")}));
    // A relative link is resolved against the current page and shown in the same window.
    emit browser->anchorClicked(QUrl("index.html"));
    EXPECT_EQ(Shown(), "index.html");
}

// A screen reader finds the help among the windows, by the title it shows.
TEST_F(HelpDisplayTest, AssistiveToolsSeeAWindowNamedByItsTitle) {
    dir_.Write("16-titled.html", "<html><head><title>Main window</title></head><body>text</body></html>");
    QWidget owner;
    // Declared after its owner and so destroyed before it.
    HelpDisplay owned(&owner);
    for (HelpDisplay* display : {&display_, &owned}) {
        SCOPED_TRACE(display == &owned ? "with an owner" : "without an owner");
        ASSERT_TRUE(display->ShowTopic(15));
        QWidget* window = display->Window();
        EXPECT_TRUE(window->isWindow());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Window);
        // Page 15 has no title element, so the window has its plain title; page 16 has one, which
        // is appended.
        EXPECT_EQ(accessible->text(QAccessible::Name), "Sortivo Help");
        ASSERT_TRUE(display->ShowTopic(16));
        EXPECT_EQ(window->windowTitle(), "Sortivo Help - Main window");
        // The interface was fetched before the second page was shown, so the name has to follow
        // the window title and not be fixed at the first query.
        EXPECT_EQ(accessible->text(QAccessible::Name), window->windowTitle());
    }
}

TEST_F(HelpDisplayTest, ShowHelpTopicNeedsAnInstalledDisplay) {
    ShowHelpTopic(15);
    EXPECT_EQ(display_.Window(), nullptr);
    HelpDisplay* previous = SetHelpDisplay(&display_);
    ShowHelpTopic(0);
    EXPECT_EQ(display_.Window(), nullptr);
    ShowHelpTopic(15);
    EXPECT_EQ(Shown(), "15-main-window.html");
    // SetHelpDisplay returns the display it replaces. The old one is put back because display_
    // ends with the fixture and the global pointer would outlive it.
    EXPECT_EQ(SetHelpDisplay(previous), &display_);
}

TEST(HelpDisplayWithoutPagesTest, AMissingContentsPageShowsNothing) {
    test::TempDir dir;
    const std::string saved = gHelpFile();
    // Names a page that is not written. Without a contents page to fall back on, topic 15 fails
    // too and no window is made.
    gHelpFile() = dir.File("index.html");
    HelpDisplay display(nullptr);
    EXPECT_FALSE(display.ShowContents());
    EXPECT_FALSE(display.ShowTopic(15));
    EXPECT_EQ(display.Window(), nullptr);
    gHelpFile() = saved;
}

// The pages shipped beside the program.
TEST(ShippedHelpTest, EveryWindowNumberHasAPage) {
    const std::string contents = DefaultHelpFile();
    ASSERT_TRUE(QFileInfo(QString::fromStdString(contents)).isFile()) << contents;
    // A new help number belongs in this list, so that a forgotten page is noticed here.
    for (const std::int32_t number : {kHelpMainWindow, kHelpFileSelector}) {
        EXPECT_NE(HelpTopicPage(contents, number), "") << number;
    }
}

TEST(ScreensTest, HelpWindow) {
    HelpDisplay display(nullptr);
    // Uses the help file as it is set globally, and so depends on the tests above having restored
    // it.
    ASSERT_TRUE(display.ShowTopic(kHelpMainWindow));
    display.Window()->resize(760, 620);
    EXPECT_TRUE(test::SaveScreenshot(*display.Window(), "help-window"));
}

}  // namespace
}  // namespace sv
