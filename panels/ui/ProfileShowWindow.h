// The document-mode picture window: a tool window above all others that shows the picture of a
// mode key, titled with the mode in words, and a line of words under it; a key without a picture
// shows none. The Profile panel's "Show" button opens it at the top left of the screen and keeps
// it in step with the profile. Assistive tools list it as a window named by its title. The thread
// of the windows only.
#pragma once

#include <QMainWindow>

#include <string>

class QLabel;

namespace sv {

class ProfileShowWindow : public QMainWindow {
public:
    explicit ProfileShowWindow(QWidget* parent = nullptr);

    // Shows the key's picture and words and fits the window to them.
    void Update(const std::string& key);
    const std::string& Key() const { return key_; }
    // Moves the window to the top left of its screen's available area.
    void PositionUL();

private:
    std::string key_;
    QLabel* imgProfile_;
    QLabel* lblDescription_;
};

}  // namespace sv
