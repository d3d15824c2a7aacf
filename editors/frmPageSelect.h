// The page picker: the small modal window in which the user chooses the page of a multi-page
// image file to load, by number or from thumbnails of every page ("Show Thumbnails"). OK leaves
// the page in nPage, Cancel and closing leave -1. Made for one question at a time.
// The thread of the windows only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sv::vx {
class VxCxImage;
}

namespace sv {

class VxvThumb;

class frmPageSelect : public QDialog {
public:
    explicit frmPageSelect(QWidget* parent = nullptr);

    std::int32_t nPage = -1;     // after OK the chosen page; -1 after Cancel or closing
    std::int32_t nPages = 0;     // the file's pages, set by the caller before showing
    std::string sFileName;       // the file's path, set by the caller before showing

    // The title, the page count and the window size for the current state.
    void Refresh();
    // Shows the strip, grows the window and makes one thumbnail per page.
    void ShowThumbnails();

    void accept() override;  // OK
    void reject() override;  // Cancel, Escape

    VxvThumb& VxvThumb1() const { return *strip_; }
    QPlainTextEdit& TitleBox() const { return *txtTitle_; }
    QLineEdit& PageBox() const { return *txtPage_; }
    QLineEdit& PagesBox() const { return *txtPages_; }
    QPushButton& ShowThumbnailsButton() const { return *cmdShowThumbnails_; }
    QPushButton& OkButton() const { return *cmdOk_; }
    QPushButton& CancelButton() const { return *cmdCancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnPageTextChanged();
    void OnSelChanged(const std::string& name);

    QPlainTextEdit* txtTitle_;
    QLineEdit* txtPage_;
    QLineEdit* txtPages_;
    QPushButton* cmdShowThumbnails_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
    VxvThumb* strip_;
    int compactHeight_ = 0;
    bool clamping_ = false;
};

// Asks for the page of a file of `pages` pages in a modal page picker whose thumbnails are made
// with `image`; the chosen page, or -1 when cancelled (and at once when no dialog can be shown).
std::int32_t AskForPage(QWidget* owner, const std::shared_ptr<vx::VxCxImage>& image, std::int32_t pages,
                        const std::string& fileName);

}  // namespace sv
