#include "editors/FileNameEditor.h"

#include "editors/MacroPopUpCommands.h"
#include "editors/MacroPopUpMenu.h"
#include "engine/RunContext.h"

#include <QDialog>

namespace sv {

FileNameEditor::FileNameEditor(RunContext& run, const clsXmlSettings& settings, QWidget* owner,
                               MacroPopUpCommands& commands, std::function<void()> rebuildProject)
    : settings_(settings),
      reader_(run),
      model_(run, settings),
      commands_(commands),
      window_(new frmFileNameEditor(model_, owner)),
      grid_(new frmShowMacros(model_.Macros(), window_)),
      openDialog_(window_) {
    model_.reader = &reader_;
    model_.selectSampleFile = [this] { return model_.SelectSampleFile(openDialog_); };
    rebuildProject_ = std::move(rebuildProject);
    model_.storeSamples = [this] {
        if (rebuildProject_) rebuildProject_();
    };
    window_->showMacros = [this] {
        grid_->cItems = model_.ShowMacrosList();
        RunModal(*grid_);
    };
    window_->sampleFileMenu = [this] { SampleFileMenu(); };
    window_->onActivate = [this] {
        commands_.defaultFolderTemplate = model_.DefaultFolderTemplate();
        commands_.defaultFileTemplate = model_.DefaultFileTemplate();
    };
    commands_.Services().useInputSource = [this] { model_.UseInputSourceSample(); };
    commands_.Services().selectSampleFile = [this] { model_.SelectSampleFile(openDialog_); };

    hooks_.showEditor = [this] {
        if (window_ != nullptr) RunModal(*window_);
    };
    hooks_.saveConfigLocal = rebuildProject_;
}

FileNameEditor::~FileNameEditor() {
    commands_.Services().useInputSource = nullptr;
    commands_.Services().selectSampleFile = nullptr;
    delete window_.data();  // its sample boxes listen to the model
}

bool FileNameEditor::Edit(const TemplateEditRequest& request) {
    model_.Init(request);
    if (window_ != nullptr) window_->setResult(QDialog::Rejected);
    ShowFileNameEditor(hooks_);
    return window_ != nullptr && window_->result() == QDialog::Accepted;
}

int FileNameEditor::RunModal(QDialog& dialog) { return runModal ? runModal(dialog) : dialog.exec(); }

void FileNameEditor::SampleFileMenu() {
    MacroPopUpMenu* menu = gMacroPopUpMenu();
    if (menu == nullptr || window_ == nullptr) return;
    menu->InitMacroMenu(window_->SampleBox(kSampleFileBox));
    menu->AddMacroMenuItem("$SP", "", "");
    if (!DefaultSampleFile(settings_).empty()) {
        menu->AddMacroMenuItem("$IF", "", "");
    }
    // Once the chosen command has put the sample in: the editor set up again for it, and the
    // working configuration saved with it.
    menu->ShowMacroMenu(true, [this] {
        if (window_ != nullptr) window_->Activate();
        if (saveConfig) saveConfig();
    });
}

}  // namespace sv
