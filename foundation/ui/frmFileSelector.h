// The file and folder list dialog "Select File\Folder": in edit mode the user builds a list of
// files and folders (Add Files, Add Folder, Paste, Remove, Remove All) and confirms it with OK;
// in show-file mode (bShowFileMode) the user looks through a list and opens an entry or the
// folder that holds it. The list's rules are FileSelectorList's; the dialog shows it.
// Callers fill it, set the mode and filter, exec() it and read the list afterwards.
#pragma once

#include "foundation/ui/FileSelectorList.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace sv {

class frmFileSelector : public QDialog {
public:
    explicit frmFileSelector(QWidget* parent = nullptr);

    // The extension pattern of the Add Files dialog ("*.*": all files).
    std::string fileFilter = "*.*";
    bool bShowFileMode = false;
    // True when the dialog was left with OK.
    bool bOk = false;
    // Hands a file or folder to the desktop (show-file mode); by default the desktop's opener,
    // with a box when it fails.
    std::function<void(const std::string& path)> openPath;

    // The list operations, as FileSelectorList has them; the view follows each.
    void Add(const std::vector<std::string>& paths);
    void AddString(const std::string& text);
    void AddS(const std::string& entry);
    void Clear();
    std::string GetString() const { return list_.GetString(); }
    std::vector<std::string> GetCollection() const { return list_.GetCollection(); }
    const FileSelectorList& List() const { return list_; }

    // The buttons, as a click runs them.
    void AddFilesClicked();
    void AddFolderClicked();
    void PasteClicked();
    void RemoveClicked();
    void RemoveAllClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();
    std::vector<int> Selected() const;
    void SelectionChanged();
    void Open(const std::string& target);

    FileSelectorList list_;
    QListWidget* lstS_;
    QLabel* lblItems_;
    QPushButton* cmdAddFiles_;
    QPushButton* cmdAddFolder_;
    QPushButton* cmdPaste_;
    QPushButton* cmdDelete_;
    QPushButton* cmdRemoveAll_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QToolButton* cmdHelp_;
};

// Shows the files in show-file mode, each handed to `open`. A set `runModal` shows the dialog
// instead of exec() (tests answer it there).
void ShowFileList(QWidget* owner, const std::vector<std::string>& files,
                  std::function<void(const std::string& path)> open, const std::function<int(QDialog&)>& runModal);

}  // namespace sv
