// The program's name-template editor: its model, its window and the macro sample grid, made once
// by the main window. It answers the panels' Edit buttons (TemplateEditRequest) through its own
// ShowFileNameEditor hooks (the project rebuilt, the window shown modally), gives the sample data
// to the project document, and connects the pop-up commands "Select File and Page" and "Input
// Panel Source" and the default parts "<$DD>" and "<$DF>" while it is shown.
// The thread of the windows only.
#pragma once

#include "editors/FileNameEditorModel.h"
#include "editors/MacroPopUpMenu.h"
#include "editors/SampleReader.h"
#include "editors/VxvOpenDlg.h"
#include "editors/frmFileNameEditor.h"
#include "editors/frmShowMacros.h"

#include <QPointer>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace sv {

class MacroPopUpCommands;
class RunContext;
class clsXmlSettings;

class FileNameEditor {
public:
    // run and settings: the program's session context and project; owner: the main window;
    // commands: the pop-up commands of the template boxes. All must outlive the editor.
    // rebuildProject: the main window's rebuild of the project document from the panels
    // (UpdateConfigDoc), which takes the samples and a box changed by the pop-up menu; may be empty.
    FileNameEditor(RunContext& run, const clsXmlSettings& settings, QWidget* owner, MacroPopUpCommands& commands,
                   std::function<void()> rebuildProject = {});
    ~FileNameEditor();
    FileNameEditor(const FileNameEditor&) = delete;
    FileNameEditor& operator=(const FileNameEditor&) = delete;

    // Opens the editor for an Edit button: Init, the lists, ShowFileNameEditor. True when OK
    // wrote a new template into the box.
    bool Edit(const TemplateEditRequest& request);

    FileNameEditorModel& Model() { return model_; }
    frmFileNameEditor& Window() { return *window_; }
    frmShowMacros& Grid() { return *grid_; }
    VxvOpenDlg& VxvOpenDlg1() { return openDialog_; }

    // Runs the modal windows (the editor, the grid); empty: exec().
    std::function<int(QDialog&)> runModal;
    // Saves the working configuration (after the sample file menu's command); may be empty.
    std::function<void()> saveConfig;

private:
    int RunModal(QDialog& dialog);
    void SampleFileMenu();

    const clsXmlSettings& settings_;
    RunContextSampleReader reader_;
    FileNameEditorModel model_;
    MacroPopUpCommands& commands_;
    QPointer<frmFileNameEditor> window_;
    QPointer<frmShowMacros> grid_;
    VxvOpenDlg openDialog_;
    std::function<void()> rebuildProject_;
    FileNameEditorHooks hooks_;
};

}  // namespace sv
