/*
 * Shows local HTML help pages in a single window that is built on first use and reused afterwards.
 * ShowContents and ShowTopic choose a page and pass it to ShowPage, which checks the file, has
 * Ensure build the window and loads the page. Clicked links come back through FollowLink, which
 * decides between browser, scrolling and page change, and each change of source refreshes the
 * title. Free functions hold the help file path and the installed display, through which other
 * code asks for a topic by number.
 */
#include "foundation/ui/HelpDisplay.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QWidget>

namespace sv {

namespace {

// Null until SetHelpDisplay is called. The pointer is not owned here, so whoever installs a
// display must uninstall it before destroying it.
HelpDisplay*& InstalledDisplay() {
    static HelpDisplay* display = nullptr;
    return display;
}

}  // namespace

std::string& gHelpFile() {
    // The default is worked out once, on the first call; without an application object at that
    // moment, the current folder is used and kept.
    static std::string file = DefaultHelpFile();
    return file;
}

std::string DefaultHelpFile() {
    const QString folder = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                                   : QDir::currentPath();
    return (folder + QStringLiteral("/help/index.html")).toStdString();
}

std::string HelpTopicPage(const std::string& helpFile, std::int32_t contextNumber) {
    if (contextNumber < 1) return {};
    const QDir folder = QFileInfo(QString::fromStdString(helpFile)).dir();
    const QString number = QString::number(contextNumber);
    // The dash keeps numbers apart: 12 finds "12.html" or "12-lists.html" but not "120.html". With
    // several matches the first by name wins.
    const QStringList pages =
        folder.entryList({number + QStringLiteral(".html"), number + QStringLiteral("-*.html")}, QDir::Files,
                         QDir::Name);
    return pages.isEmpty() ? std::string() : folder.filePath(pages.front()).toStdString();
}

HelpDisplay::HelpDisplay(QWidget* owner) : owner_(owner) {
    openExternal = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

// The window's signal handlers capture this, so the window must not outlive the display.
HelpDisplay::~HelpDisplay() { delete window_.data(); }

bool HelpDisplay::ShowContents() { return ShowPage(gHelpFile()); }

bool HelpDisplay::ShowTopic(std::int32_t contextNumber) {
    if (contextNumber == 0) return false;
    const std::string page = HelpTopicPage(gHelpFile(), contextNumber);
    // A number without a page, negative ones included, falls back to the contents page; only 0
    // shows nothing.
    return ShowPage(page.empty() ? gHelpFile() : page);
}

void HelpDisplay::CloseAll() {
    // Closing just hides the window, as Ensure does not make it delete itself on close; the next
    // page appears in the same window.
    if (window_) window_->close();
}

bool HelpDisplay::ShowPage(const std::string& path) {
    const QFileInfo page(QString::fromStdString(path));
    // Checked before Ensure, so a missing page does not open an empty window.
    if (!page.isFile()) return false;
    Ensure();
    // Needs the connections and style sheet from Ensure: loading emits sourceChanged, which sets
    // the title.
    browser_->setSource(QUrl::fromLocalFile(page.absoluteFilePath()));
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

void HelpDisplay::Ensure() {
    if (window_) return;
    // A main window of its own: assistive tools list it as a window, named by its title.
    auto* window = new QMainWindow(owner_, Qt::Window);
    window_ = window;
    window->setObjectName(QStringLiteral("frmHelp"));
    window->setWindowTitle(QStringLiteral("Sortivo Help"));
    window->resize(720, 560);
    window->setContextMenuPolicy(Qt::PreventContextMenu);  // no menu that hides the toolbar
    QToolBar* bar = window->addToolBar(QStringLiteral("Help pages"));
    bar->setObjectName(QStringLiteral("tlbHelp"));
    bar->setMovable(false);
    browser_ = new QTextBrowser(window);
    browser_->setObjectName(QStringLiteral("brwHelp"));
    // With both switched off the browser does not follow clicks itself; they arrive only as
    // anchorClicked and FollowLink decides.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->document()->setDocumentMargin(12);
    // The page view does not load linked style sheets: the pages' own help.css is its default.
    QFile css(QFileInfo(QString::fromStdString(gHelpFile())).dir().filePath(QStringLiteral("help.css")));
    // A default style sheet affects only HTML set afterwards, so it is installed before ShowPage
    // loads the first page. It is read once per window, from the folder of the help file at that
    // time.
    if (css.open(QIODevice::ReadOnly)) browser_->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));
    QAction* contents = bar->addAction(QStringLiteral("Contents"));
    contents->setObjectName(QStringLiteral("cmdContents"));
    QAction* back = bar->addAction(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("cmdBack"));
    // Nothing to go back to yet; backwardAvailable switches the button from here on.
    back->setEnabled(false);
    QObject::connect(contents, &QAction::triggered, window, [this] { ShowContents(); });
    QObject::connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    QObject::connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QObject::connect(browser_, &QTextBrowser::sourceChanged, window, [this] { UpdateTitle(); });
    QObject::connect(browser_, &QTextBrowser::anchorClicked, window, [this](const QUrl& url) { FollowLink(url); });
    window->setCentralWidget(browser_);
}

void HelpDisplay::FollowLink(const QUrl& url) {
    // Links in the pages may be relative: "5.html#top" is resolved against the page now shown.
    const QUrl target = browser_->source().resolved(url);
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (openExternal) openExternal(target);
        return;
    }
    if (!target.isLocalFile()) return;  // mailto:, javascript:, file types of other programs
    // A link such as "#colors" resolves to the current path plus a fragment, so the view scrolls
    // without loading the page again.
    if (target.path() == browser_->source().path() && target.hasFragment()) {
        browser_->scrollToAnchor(target.fragment());
        return;
    }
    // Neither toLocalFile nor path() includes the fragment, so "5.html#top" passes both tests,
    // while setSource gets the full URL and goes to the anchor.
    if (QFileInfo(target.toLocalFile()).isFile() && target.path().endsWith(QLatin1String(".html"))) {
        browser_->setSource(target);
    }
}

void HelpDisplay::UpdateTitle() {
    const QString page = browser_->documentTitle();
    window_->setWindowTitle(page.isEmpty() ? QStringLiteral("Sortivo Help") : QStringLiteral("Sortivo Help - ") + page);
}

HelpDisplay* SetHelpDisplay(HelpDisplay* display) {
    HelpDisplay* previous = InstalledDisplay();
    InstalledDisplay() = display;
    // Handing back the previous display lets a caller restore it later.
    return previous;
}

void ShowHelpTopic(std::int32_t contextNumber) {
    if (contextNumber == 0 || InstalledDisplay() == nullptr) return;
    InstalledDisplay()->ShowTopic(contextNumber);
}

}  // namespace sv
