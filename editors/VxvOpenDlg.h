// The image open dialog: lets the user choose an image file and, for a file of several pages, one
// page of it. It tests the chosen file with its image object, counts the pages and asks for a page
// in the page picker; for a file that is not a PDF it clears the PDF document information of the
// object. The file dialog and the page picker are injected, so the flow runs without a window.
// The thread of the windows only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace sv::vx {
class VxCxImage;
}

namespace sv {

// The filter list the dialog starts with: image files, then all files.
inline constexpr const char* kImageFilterOpen =
    "Image Files (*.tif, *.jpg, *.bmp, *.pdf)|*.tif;*.tiff;*.jpg;*.jpeg;*.bmp;*.pdf|All Files (*.*)|*.*";

class VxvOpenDlg {
public:
    // Shows the file dialog (start name, filter list, 1-based filter index or 0, title) and gives
    // the chosen path, "" when cancelled.
    using FileDialogFn = std::function<std::string(const std::string& startName, const std::string& filterList,
                                                   int index, const std::string& title)>;
    // Asks for one of `pages` pages of the file (thumbnails made with the image object); the page,
    // or below 0 when cancelled.
    using PagePickerFn = std::function<std::int32_t(const std::shared_ptr<vx::VxCxImage>& image, std::int32_t pages,
                                                    const std::string& fileName)>;

    // The windows of the program: ShowFileDialog and the page picker, owned by `owner`.
    explicit VxvOpenDlg(QWidget* owner = nullptr);
    VxvOpenDlg(FileDialogFn fileDialog, PagePickerFn pagePicker);

    // Tests the chosen file; callers set its PDF reading parameters before OpenDialog.
    std::shared_ptr<vx::VxCxImage> VxCx;
    std::string FilterOpen = kImageFilterOpen;
    // Set by callers (the name editor sets 1); no operation reads it.
    std::int32_t MaxThumbPages = 0;

    // Before OpenDialog the name the dialog starts with (a file, or a folder and "/*.*"); after a
    // successful one the chosen file.
    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    // After a successful OpenDialog the chosen page, counted from 1.
    std::int32_t PageNmb() const { return pageNmb_; }
    void setPageNmb(std::int32_t page) { pageNmb_ = page; }

    // True when a file (and for a file of several pages a page) was chosen; then fileName and
    // PageNmb hold the choice. False leaves both as they were, after a message when the file
    // cannot be read ("Invalid File format: "), is a PDF without images while the PDF read mode
    // is "1", or cannot be opened ("Error opening File: "). The image object's "PdfReadReadMode"
    // is what the caller set, whatever happens.
    bool OpenDialog();

private:
    FileDialogFn fileDialog_;
    PagePickerFn pagePicker_;
    std::string fileName_;
    std::int32_t pageNmb_ = 0;
    std::string PDFConfig;  // the PDF parameters applied to files that are not PDF files
};

}  // namespace sv
