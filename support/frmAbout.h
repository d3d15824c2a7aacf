// The About box: the program's picture, title, version, copyright and maker, and the maker's web
// site as a link when the installation names one (only http and https addresses are opened).
// OK, Enter and Escape hide it. The thread of the windows only.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sv {

// The address as a link the box opens: an http or https URL with a host; empty otherwise.
QUrl WebLink(const std::string& address);

class frmAbout : public QDialog {
public:
    explicit frmAbout(const std::string& webSiteAddress, QWidget* parent = nullptr);

    // Opens the link (by default the desktop's browser); only http and https links reach it.
    std::function<void(const QUrl&)> openUrl;

    // The link box; null when there is no web site to show.
    QLineEdit* Link() const { return txtWeb_; }
    void LinkClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetLinkColour(bool hover);

    QLineEdit* txtWeb_ = nullptr;
    QPushButton* cmdStart_ = nullptr;
    QUrl link_;
};

}  // namespace sv
