/*
 * Runs the choice of an image file from the file dialog through a test load and a page count to
 * the page picker. One image object serves the test, the count and the picker, and its read mode
 * is switched only around the test load. The chosen name and page are stored at the very end, so a
 * cancelled or failed run keeps the earlier choice.
 */
#include "editors/VxvOpenDlg.h"

#include "editors/VxCxParam.h"
#include "editors/frmPageSelect.h"
#include "editors/mOpenSave.h"
#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "platform/vexilon/objects/VxCxImage.h"

#include <QPointer>
#include <QWidget>

#include <utility>

namespace sv {

namespace {

constexpr const char* kReadMode = "PdfReadReadMode";
constexpr const char* kClearedPdfInfo = "PdfCreator[]PdfTitle[]PdfAuthor[]PdfSubject[]PdfKeywords[]";

// An SvError gives its description; any other exception has only what().
std::string ErrorTextOf(const std::exception& e) {
    if (const auto* sv = dynamic_cast<const SvError*>(&e)) return sv->description();
    return e.what();
}

}  // namespace

// The callbacks hold the owner through QPointer, which turns null when the widget is destroyed, so
// a later dialog opens without an owner instead of using a dangling pointer.
VxvOpenDlg::VxvOpenDlg(QWidget* owner)
    : VxvOpenDlg(
          [window = QPointer<QWidget>(owner)](const std::string& startName, const std::string& filterList, int index,
                                              const std::string& title) {
              return ShowFileDialog(window, startName, filterList, index, title);
          },
          [window = QPointer<QWidget>(owner)](const std::shared_ptr<vx::VxCxImage>& image, std::int32_t pages,
                                              const std::string& fileName) {
              return AskForPage(window, image, pages, fileName);
          }) {}

VxvOpenDlg::VxvOpenDlg(FileDialogFn fileDialog, PagePickerFn pagePicker)
    : VxCx(std::make_shared<vx::VxCxImage>()),
      fileDialog_(std::move(fileDialog)),
      pagePicker_(std::move(pagePicker)) {}

bool VxvOpenDlg::OpenDialog() {
    std::string path;
    std::string readMode;
    try {
        path = fileDialog_ ? fileDialog_(fileName_, FilterOpen, 0, "Open image file") : std::string();
        if (path.empty()) return false;
        readMode = VxCx->GetParam(kReadMode);
        VxCx->SetParam(kReadMode, "2");
    } catch (const std::exception& e) {
        // The path is still empty here when the file dialog itself failed.
        ShowMessage("Error opening File: " + path + "\n" + ErrorTextOf(e));
        return false;
    }

    std::string loadError;
    try {
        VxCx->LoadPage(path, 0);
    } catch (const std::exception& e) {
        // Kept for the message instead of leaving the function, so that the caller's read mode is
        // put back below.
        loadError = ErrorTextOf(e);
    }
    VxCx->SetParam(kReadMode, readMode);
    if (!VxCx->IsValid()) {
        ShowMessage("Invalid File format: " + path + (loadError.empty() ? std::string() : "\n" + loadError));
        return false;
    }

    std::int32_t pages = 0;
    try {
        // Runs with the caller's read mode in force again, not the one used for the test load.
        pages = VxCx->PageCount(path);
    } catch (const std::exception&) {
        pages = 0;  // a count that cannot be read counts as none
    }

    if (VxCx->GetFileType() != vx::vxfile::kPdf) {
        // The first time PDFConfig is empty and becomes the cleared list itself; later runs find
        // the same names and the list does not grow.
        PDFConfig = MergeParams(PDFConfig, kClearedPdfInfo);
        try {
            ApplyImageParams(*VxCx, PDFConfig);
        } catch (const SvError& e) {
            // Parameters that cannot be applied are only reported; the file can still be chosen.
            ShowMessage("Image parameters: " + e.description());
        }
    } else if (pages == 0 && VxCx->GetParam(kReadMode) == "1") {
        ShowMessage("PDF File '" + path + "' contains no  images.");
        return false;
    }

    // A count of 0 or 1 selects page 1 without asking; with several pages, a missing picker counts
    // as a cancel.
    std::int32_t page = 1;
    if (pages > 1) {
        page = pagePicker_ ? pagePicker_(VxCx, pages, path) : -1;
        if (page < 0) return false;
    }
    pageNmb_ = page;
    fileName_ = path;
    return true;
}

}  // namespace sv
