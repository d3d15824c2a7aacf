/*
 * Shows the picture and the words for one mode key in a small tool window. The constructor builds
 * an empty picture label above a wrapping text label; the key, the mode's title and the contents
 * arrive only with Update(), which may be called again for each new key.
 */
#include "panels/ui/ProfileShowWindow.h"

#include "panels/ProfileShow.h"
#include "panels/ui/ProfilePicture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace sv {

ProfileShowWindow::ProfileShowWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmProfileShow"));
    setWindowTitle(QStringLiteral("Curent Document Mode"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(128, 255, 255));
    setPalette(palette);
    auto* body = new QWidget(this);
    imgProfile_ = new QLabel(body);
    imgProfile_->setObjectName(QStringLiteral("imgProfile"));
    lblDescription_ = new QLabel(body);
    lblDescription_->setObjectName(QStringLiteral("lblDescription"));
    lblDescription_->setWordWrap(true);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(imgProfile_);
    layout->addWidget(lblDescription_);
    setCentralWidget(body);
    // The qualified call is needed because the local variable layout hides the member function.
    // This is the main window's own layout, and the constraint holds the window at its size hint,
    // so the user can't resize it.
    QMainWindow::layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ProfileShowWindow::Update(const std::string& key) {
    key_ = key;
    setWindowTitle(QString::fromStdString(ProfileModeTitle(key)));
    const QImage picture = ProfilePicture(key);
    imgProfile_->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    imgProfile_->setVisible(!picture.isNull());
    lblDescription_->setText(QString::fromStdString(ProfileModeDescription(key)));
    // The words wrap at the picture's width: a picture 320 wide gives a label 320 wide. Without a
    // picture, 200 stands in.
    lblDescription_->setFixedWidth(picture.isNull() ? 200 : picture.width());
    adjustSize();
}

void ProfileShowWindow::PositionUL() {
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) move(screen->availableGeometry().topLeft());
}

}  // namespace sv
