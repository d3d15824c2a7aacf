/*
 * Lets the user settle on one page number, which lives as text in the page box: typing and
 * thumbnail selection both write there, each change is clamped against nPages, and OK reads it
 * back. The enabled state of the Show Thumbnails button doubles as the window's mode: enabled
 * means compact, disabled means widened with the strip, and Refresh() lays the window out from it.
 * nPages and sFileName have to be set before Refresh() or showing. Each way of closing first
 * raises the strip's bCancel.
 */
#include "editors/frmPageSelect.h"

#include "editors/PageSelect.h"
#include "editors/VxvThumb.h"
#include "foundation/DoEvents.h"
#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/UtilTextToPixels.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace sv {

namespace {

constexpr int kWideWidthTwips = 10575;   // the window's width once thumbnails are shown
// With thumbnails 100 pixels high the window grows by 40 * 100 = 4000 twips, about 2.8 inches at
// 1440 twips per inch.
constexpr int kStripRowsTwips = 40;      // the window grows by this many twips per pixel of thumbnail height

}  // namespace

// The widgets are children of the window, so Qt deletes them with it. The page box gets its "1"
// before textChanged is connected, so this first text is not clamped against an nPages that is
// still 0.
frmPageSelect::frmPageSelect(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      txtTitle_(new QPlainTextEdit(this)),
      txtPage_(new QLineEdit(QStringLiteral("1"), this)),
      txtPages_(new QLineEdit(this)),
      cmdShowThumbnails_(new QPushButton(QStringLiteral("Show Thumbnails"), this)),
      cmdOk_(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      strip_(new VxvThumb(this)) {
    setWindowTitle(QStringLiteral("Select Page"));
    setObjectName(QStringLiteral("frmPageSelect"));

    txtTitle_->setObjectName(QStringLiteral("txtTitle"));
    txtTitle_->setReadOnly(true);
    txtTitle_->setFrameShape(QFrame::NoFrame);
    txtTitle_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtTitle_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtTitle_->setFocusPolicy(Qt::NoFocus);
    txtTitle_->setAccessibleName(windowTitle());
    // The read-only box takes the button colour as its background, so that it reads as a label and
    // not as a field to type in.
    QPalette titleColours = txtTitle_->palette();
    titleColours.setColor(QPalette::Base, palette().color(QPalette::Button));
    titleColours.setColor(QPalette::Text, QColor(0x00, 0x00, 0xc0));
    txtTitle_->setPalette(titleColours);
    txtTitle_->setFixedWidth(TwipsToPixels(5415, this));
    // At least five text lines, whatever the font, because the scroll bar is switched off and
    // could not show an overflow.
    txtTitle_->setFixedHeight(std::max(TwipsToPixels(735, this), fontMetrics().lineSpacing() * 5));

    auto* loadLabel = new QLabel(QStringLiteral("Load Page :"), this);
    loadLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    loadLabel->setBuddy(txtPage_);
    txtPage_->setObjectName(QStringLiteral("txtPage"));
    txtPage_->setFixedWidth(TwipsToPixels(735, this));
    txtPages_->setObjectName(QStringLiteral("txtPages"));
    txtPages_->setReadOnly(true);
    txtPages_->setFrame(false);
    txtPages_->setFocusPolicy(Qt::NoFocus);
    txtPages_->setFixedWidth(TwipsToPixels(735, this));
    QPalette pagesColours = txtPages_->palette();
    pagesColours.setColor(QPalette::Base, palette().color(QPalette::Button));
    txtPages_->setPalette(pagesColours);
    cmdShowThumbnails_->setObjectName(QStringLiteral("cmdShowThumbnails"));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    // OK is the default button and the other two give up autoDefault, so Enter in the page box
    // means OK.
    cmdOk_->setDefault(true);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(false);
    cmdShowThumbnails_->setAutoDefault(false);

    strip_->setObjectName(QStringLiteral("VxvThumb1"));
    strip_->SetStatus(false);
    strip_->SetControl(true);
    strip_->hide();
    // A double click passes no page itself; accept() takes whatever number the page box holds.
    strip_->onDblClick = [this] { accept(); };
    strip_->onClick = [this] {
        const std::string name = strip_->GetSelected();
        if (!name.empty()) OnSelChanged(name);
    };
    strip_->onSelChanged = [this](const std::string& name) { OnSelChanged(name); };

    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(loadLabel);
    pageRow->addWidget(txtPage_);
    auto* ofLabel = new QLabel(QStringLiteral("of"), this);
    ofLabel->setBuddy(txtPages_);
    pageRow->addWidget(ofLabel);
    pageRow->addWidget(txtPages_);
    pageRow->addStretch(1);
    pageRow->addWidget(cmdShowThumbnails_);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(cmdOk_);
    buttonRow->addSpacing(TwipsToPixels(240, this));
    buttonRow->addWidget(cmdCancel_);
    buttonRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtTitle_);
    layout->addLayout(pageRow);
    layout->addWidget(strip_, 1);
    layout->addLayout(buttonRow);

    // textChanged, unlike textEdited, also fires for setText(), so numbers coming from the strip
    // are clamped like typed ones.
    connect(txtPage_, &QLineEdit::textChanged, this, [this] { OnPageTextChanged(); });
    connect(cmdShowThumbnails_, &QPushButton::clicked, this, [this] { ShowThumbnails(); });
    connect(cmdOk_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void frmPageSelect::Refresh() {
    const bool offered = cmdShowThumbnails_->isEnabled();
    txtTitle_->setPlainText(QString::fromStdString(PageSelectTitle(sFileName, nPages, offered)));
    txtPages_->setText(QString::number(nPages));
    if (offered) {
        // The strip must be hidden and the layout activated before measuring, otherwise sizeHint()
        // could still count the strip. The height is kept because the wide form is built on it.
        strip_->hide();
        layout()->activate();
        compactHeight_ = sizeHint().height();
        setMinimumWidth(minimumSizeHint().width());
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(compactHeight_);
    } else {
        strip_->show();
        // Relies on compactHeight_ from an earlier compact pass; at 0 the title, page row and
        // buttons would have no height of their own.
        setFixedSize(TwipsToPixels(kWideWidthTwips, this),
                     compactHeight_ + TwipsToPixels(kStripRowsTwips * strip_->ThumbHeight(), this));
    }
}

// Disabling the button comes first: it switches Refresh() to the wide form and prevents a second
// start.
void frmPageSelect::ShowThumbnails() {
    cmdShowThumbnails_->setEnabled(false);
    Refresh();
    CenterForm(this);
    // DoEvents() handles waiting events, so the window is laid out before the thumbnails are made,
    // but the user may also close it or its owner may delete it. The QPointer is therefore tested
    // before any member is touched.
    const QPointer<frmPageSelect> self(this);
    DoEvents();
    if (!self || !isVisible() || result() == QDialog::Accepted) return;  // closed meanwhile
    strip_->OpenMultipage(sFileName, 0);
}

// nPage is stored before the base call ends exec(), so the caller finds it ready.
void frmPageSelect::accept() {
    nPage = PageForOk(txtPage_->text().toStdString());
    strip_->bCancel.Set(true);
    QDialog::accept();
}

void frmPageSelect::reject() {
    strip_->bCancel.Set(true);
    nPage = -1;
    QDialog::reject();
}

void frmPageSelect::showEvent(QShowEvent* event) {
    // In the wide form the size is already fixed, so only the compact form is measured again.
    if (cmdShowThumbnails_->isEnabled()) Refresh();
    QDialog::showEvent(event);
}

void frmPageSelect::closeEvent(QCloseEvent* event) {
    strip_->bCancel.Set(true);
    // For a visible window QDialog's handler calls the virtual reject(), which is what puts -1
    // into nPage.
    QDialog::closeEvent(event);
}

// The setText() below re-enters this method through textChanged, and clamping_ stops that inner
// call. A text that is already valid is left alone, since setting it again would move the cursor.
void frmPageSelect::OnPageTextChanged() {
    if (clamping_) return;
    const std::string clamped = ClampPageText(txtPage_->text().toStdString(), nPages);
    if (clamped == txtPage_->text().toStdString()) return;
    clamping_ = true;
    txtPage_->setText(QString::fromStdString(clamped));
    clamping_ = false;
}

void frmPageSelect::OnSelChanged(const std::string& name) {
    txtPage_->setText(QString::fromStdString(PageOfThumbName(name)));
}

std::int32_t AskForPage(QWidget* owner, const std::shared_ptr<vx::VxCxImage>& image, std::int32_t pages,
                        const std::string& fileName) {
    if (!CanRunFileDialogs()) return -1;  // nobody could answer
    frmPageSelect form(owner);
    form.VxvThumb1().VxCx = image;
    form.nPages = pages;
    form.sFileName = fileName;
    // Refresh() runs before centring so that CenterForm() works with the final compact size;
    // showEvent() then repeats it.
    form.Refresh();
    CenterForm(&form);
    form.exec();
    return form.nPage;
}

}  // namespace sv
