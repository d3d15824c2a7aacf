// The help display: the program's own help window over the HTML pages shipped in help/ beside
// the program. It shows the contents page, the page of a help context number (the page named
// "<number>-<subject>.html"; the contents when there is none) and closes again. Links between
// pages stay in the window; a link to the web opens in the browser only for http and https.
// The main window owns the one display and installs it for ShowHelpTopic. Windows thread only.
#pragma once

#include <QPointer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <string>

class QTextBrowser;
class QWidget;

namespace sv {

// gHelpFile: the contents page of the help; by default DefaultHelpFile().
std::string& gHelpFile();
// help/index.html in the folder of the running program.
std::string DefaultHelpFile();

// The page of a context number in the folder of the contents page: "<number>-*.html" or
// "<number>.html"; "" when there is none (or for a number below 1).
std::string HelpTopicPage(const std::string& helpFile, std::int32_t contextNumber);

class HelpDisplay {
public:
    // The window is a separate window that closes with its owner (which may be null).
    explicit HelpDisplay(QWidget* owner);
    ~HelpDisplay();
    HelpDisplay(const HelpDisplay&) = delete;
    HelpDisplay& operator=(const HelpDisplay&) = delete;

    // The contents page of gHelpFile. False (nothing shown) when the page is missing.
    bool ShowContents();
    // The page of the context number, or the contents when it has none; nothing for 0.
    bool ShowTopic(std::int32_t contextNumber);
    // Closes the help window.
    void CloseAll();

    // The help window and its page view; null until something was shown.
    QWidget* Window() const { return window_; }
    QTextBrowser* Browser() const { return browser_; }

    // Opens a web link outside the program (by default the desktop's browser). Only http and
    // https links reach it.
    std::function<void(const QUrl&)> openExternal;

private:
    bool ShowPage(const std::string& path);
    void Ensure();
    void FollowLink(const QUrl& url);
    void UpdateTitle();

    QPointer<QWidget> owner_;
    QPointer<QWidget> window_;
    QTextBrowser* browser_ = nullptr;
};

// The display ShowHelpTopic uses (null: help is not shown); returns the previous one.
HelpDisplay* SetHelpDisplay(HelpDisplay* display);

// Shows the topic of the context number in the installed display; nothing for 0.
void ShowHelpTopic(std::int32_t contextNumber);

}  // namespace sv
