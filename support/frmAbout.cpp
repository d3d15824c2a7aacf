/*
 * Builds a fixed dialog of labels and an OK button, with a read-only line edit dressed up as a
 * link. WebLink filters the configured address once, in the constructor, and link_ keeps the
 * result; when it is empty no link box is made and txtWeb_ stays null. Mouse events on the box
 * come through eventFilter, which recolours it on hover and passes a left click to LinkClicked,
 * and that hands link_ to the replaceable openUrl.
 */
#include "support/frmAbout.h"

#include "foundation/MessageBox.h"
#include "foundation/UtilRegSettings.h"
#include "foundation/ui/ProgramIcons.h"
#include "shell/AppVersionText.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

constexpr const char* kDisclaimer =
    "This program is provided as is, without warranty of any kind. Check the documents it writes before you "
    "rely on them.";

QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setWordWrap(true);
    return label;
}

}  // namespace

QUrl WebLink(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Other schemes, such as file or mailto, give an empty URL and so no link. A bare host name is
    // refused too: without a scheme it parses as a path and its host is empty.
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) return {};
    return url;
}

frmAbout::frmAbout(const std::string& webSiteAddress, QWidget* parent) : QDialog(parent), link_(WebLink(webSiteAddress)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + QString::fromUtf8(kAppTitle));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Set before anyone can click, and public, so a caller may replace it after construction.
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    auto* row = new QHBoxLayout(this);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(ProgramIcon("lt").pixmap(64, 64));
    image->setAlignment(Qt::AlignTop);
    row->addWidget(image, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    QLabel* title = NamedLabel("lblTitle", QString::fromUtf8(kAppTitle), this);
    QFont big = title->font();
    big.setBold(true);
    // Scaled from the default font, so the title follows the user's settings: 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    text->addWidget(title);
    text->addWidget(NamedLabel("lblVersion", QString::fromStdString("Version " + GetVersionText()), this));
    text->addWidget(NamedLabel("lblCopyright", QString::fromStdString(std::string("Copyright \u00a9 ") +
                                                                      kRegOrganisation + ". All rights reserved."),
                               this));
    text->addWidget(NamedLabel("lblCompany", QString::fromUtf8(kRegOrganisation), this));
    text->addWidget(NamedLabel("lblDisclaimer", QString::fromUtf8(kDisclaimer), this));

    auto* buttons = new QHBoxLayout;
    if (!link_.isEmpty()) {
        txtWeb_ = new QLineEdit(link_.toString(), this);
        txtWeb_->setObjectName(QStringLiteral("txtWeb_0"));
        txtWeb_->setReadOnly(true);
        txtWeb_->setFrame(false);
        txtWeb_->setAlignment(Qt::AlignRight);
        txtWeb_->setCursor(Qt::PointingHandCursor);
        txtWeb_->setFocusPolicy(Qt::NoFocus);
        txtWeb_->setContextMenuPolicy(Qt::NoContextMenu);
        QFont underlined = txtWeb_->font();
        underlined.setUnderline(true);
        txtWeb_->setFont(underlined);
        txtWeb_->setStyleSheet(QStringLiteral("background: palette(button);"));
        txtWeb_->setMouseTracking(true);
        // The line edit has no click signal or hover colour of its own, so the dialog watches its
        // events.
        txtWeb_->installEventFilter(this);
        SetLinkColour(false);
        buttons->addWidget(txtWeb_, 1);
    } else {
        buttons->addStretch(1);
    }
    cmdStart_ = new QPushButton(QStringLiteral("OK"), this);
    cmdStart_->setObjectName(QStringLiteral("cmdStart"));
    cmdStart_->setDefault(true);
    connect(cmdStart_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cmdStart_);
    text->addLayout(buttons);
    row->addLayout(text, 1);
    setMinimumWidth(420);
}

// Needs txtWeb_, so it may be called only when there is a link.
void frmAbout::SetLinkColour(bool hover) {
    QPalette palette = txtWeb_->palette();
    palette.setColor(QPalette::Text, hover ? QColor(0, 0, 255) : palette.color(QPalette::WindowText));
    txtWeb_->setPalette(palette);
}

void frmAbout::LinkClicked() {
    if (link_.isEmpty()) return;
    // Calling an empty std::function would throw, so a caller that clears openUrl gets a click
    // without effect.
    if (openUrl) openUrl(link_);
    // The link box takes no focus itself; putting it on OK lets the keyboard close the box after
    // the browser opens.
    cmdStart_->setFocus();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtWeb_) {
        switch (event->type()) {
        case QEvent::Enter:
            SetLinkColour(true);
            break;
        case QEvent::Leave:
            SetLinkColour(false);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) LinkClicked();
            // Releases of the other buttons are swallowed as well, so the line edit does not act
            // on them.
            return true;
        case QEvent::KeyPress:
            return true;  // the address cannot be changed
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace sv
