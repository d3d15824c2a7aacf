// The name-template editor's window, a view of FileNameEditorModel: the folder, file and
// extension macro boxes, Default, the validation line, the sample frame (sample file and page,
// the two barcode values with Read from image and Generate, the unique number, Show Macros) with
// the result, and OK, Cancel and Help. It shows the model's texts and states and hands the
// user's edits and clicks to it. During a sample read it shows that it is busy and its Cancel
// ends the read.
// The thread of the windows only.
#pragma once

#include "panels/ChangeListeners.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace sv {

class FileNameEditorModel;
class eucMacroTextBox;

// The help page of the editor.
inline constexpr std::int32_t kHelpFileNameEditor = 60;

class frmFileNameEditor : public QDialog {
public:
    // The model must outlive the window; the window's listeners on the model's fields go with it.
    explicit frmFileNameEditor(FileNameEditorModel& model, QWidget* parent = nullptr);
    ~frmFileNameEditor() override;

    // What every showing does: the boxes take the model's parts and lists, the model activates.
    void Activate();
    // Shows the model's texts, colours and enabled states.
    void Refresh();
    // The busy state of a sample read: the frame's controls, OK and the boxes disabled, a note,
    // and Cancel ending the read instead of the window.
    void SetBusy(bool busy);
    bool Busy() const { return busy_; }

    // Read from image (0 primary, 1 secondary) with the busy state around it.
    void ReadSample(std::int32_t index);

    void accept() override;  // OK: only for a valid template
    void reject() override;  // Cancel, Escape, the close box

    // The macro sample grid ("Show Macros"); empty: the button does nothing.
    std::function<void()> showMacros;
    // The menu of the sample file button ("Select File and Page", "Input Panel Source"); empty:
    // the button does nothing.
    std::function<void()> sampleFileMenu;
    // True while closing is refused (an automation client is attached); empty: never.
    std::function<bool()> closeRefused;
    // Called at every activation, after the model (the pop-up commands take the default parts).
    std::function<void()> onActivate;

    eucMacroTextBox& eucFolder() const { return *parts_[0]; }
    eucMacroTextBox& eucFile() const { return *parts_[1]; }
    eucMacroTextBox& eucExt() const { return *parts_[2]; }
    QLineEdit& txtError() const { return *txtError_; }
    QPlainTextEdit& txtOut() const { return *txtOut_; }
    QPushButton& cmdDefault() const { return *cmdDefault_; }
    QPushButton& cmdUpdate() const { return *cmdUpdate_; }
    QPushButton& cmdCancel() const { return *cmdCancel_; }
    QToolButton& cmdHelp() const { return *cmdHelp_; }
    QToolButton& cmdBrowseInputFile() const { return *cmdBrowseInputFile_; }
    QPushButton& cmdShowMacros() const { return *cmdShowMacros_; }
    // cmdRead1: 0, 1 "Read from image"; 2, 3 "Generate".
    QPushButton& cmdRead1(int index) const { return *cmdRead1_[static_cast<std::size_t>(index)]; }
    // A sample box by its field's name ("txtBcValue_"); the first box for an unknown name.
    QLineEdit& SampleBox(const std::string& name) const;
    QLabel& BusyNote() const { return *lblBusy_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildParts();
    QGroupBox* BuildSampleFrame();
    QWidget* BuildButtons();
    QLineEdit* AddSampleBox(const char* field);
    void ShowValidation();
    // The window's height made to fit the parts shown.
    void FitHeight();

    FileNameEditorModel& model_;
    QWidget* partsArea_ = nullptr;
    std::array<eucMacroTextBox*, 3> parts_{};
    std::array<QLineEdit*, 5> samples_{};
    std::vector<ChangeListeners::Subscription> sampleChanges_;
    std::array<QPushButton*, 4> cmdRead1_{};
    QLineEdit* txtError_ = nullptr;
    QPlainTextEdit* txtOut_ = nullptr;
    QPushButton* cmdDefault_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QToolButton* cmdHelp_ = nullptr;
    QToolButton* cmdBrowseInputFile_ = nullptr;
    QPushButton* cmdShowMacros_ = nullptr;
    QGroupBox* frmSample_ = nullptr;
    QLabel* lblBusy_ = nullptr;
    bool busy_ = false;
    bool refreshing_ = false;
};

}  // namespace sv
