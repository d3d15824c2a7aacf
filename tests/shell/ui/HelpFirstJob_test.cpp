// The help's first page for a new user: Help > Content opens the contents with "Your first job"
// at the top, and the page's links lead to the pages of the panels it names.
#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/support/Screenshots.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

class HelpFirstJobTest : public test::ProgramWindowTest {
protected:
    // Help > Content, then the contents page's link to the first job followed.
    QTextBrowser& FirstJobPage() {
        StartProgram();
        Window().MenuEntry("mnuHelpContent")->trigger();
        QTextBrowser* browser = Window().Help().Browser();
        EXPECT_NE(browser, nullptr);
        const QString contents = browser->toHtml();
        EXPECT_LT(contents.indexOf(QStringLiteral("first-job.html")), contents.indexOf(QStringLiteral("15-main-window.html")))
            << "the first job comes before the other topics";
        emit browser->anchorClicked(QUrl(QStringLiteral("first-job.html")));
        return *browser;
    }
};

TEST_F(HelpFirstJobTest, TheContentsLeadFirstToTheFirstJobWhoseLinksAllOpen) {
    QTextBrowser& browser = FirstJobPage();
    EXPECT_EQ(Window().Help().Window()->windowTitle().toStdString(), "Sortivo Help - Your first job");
    const std::string text = browser.toPlainText().toStdString();
    for (const char* step : {"Input folder.", "Profile.", "Barcode type.", "Output root.", "Start.",
                             "Where the documents went.", "Input sources list is empty"}) {
        EXPECT_NE(text.find(step), std::string::npos) << step;
    }
    const QString folder = QFileInfo(browser.source().toLocalFile()).absolutePath();
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    int links = 0;
    for (auto match = link.globalMatch(browser.toHtml()); match.hasNext(); ++links) {
        const QString target = match.next().captured(1);
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + target)) << target.toStdString();
    }
    EXPECT_GE(links, 6);
}

// The shot runs again on a real X server (`make screens`).
using ScreensHelpFirstJob = HelpFirstJobTest;

TEST_F(ScreensHelpFirstJob, TheFirstJobPage) {
    FirstJobPage();
    Window().Help().Window()->resize(760, 640);
    EXPECT_TRUE(test::SaveScreenshot(*Window().Help().Window(), "help-first-job"));
}

}  // namespace
}  // namespace sv
