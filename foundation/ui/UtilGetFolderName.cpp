/*
 * Lets the user pick an existing folder in a modal QFileDialog and returns it as a cleaned
 * absolute path. GetFolderName first reduces the caller's path to a folder that exists and then
 * browses from there; an empty result stands for every way of not getting a folder.
 */
#include "foundation/ui/UtilGetFolderName.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/ui/FileDialogRunner.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace sv {

std::string ExistingFolderOf(std::string& path) {
    path = NearestExistingFolder(path);
    return path;
}

std::string BrowseForFolder(QWidget* owner, const std::string& start, const std::string& title, bool noNewFolder) {
    if (!CanRunFileDialogs()) return {};  // no display: as if cancelled
    QFileDialog dialog(owner, QString::fromStdString(title.empty() ? "Please choose a folder:" : title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::ReadOnly, noNewFolder);
    dialog.setDirectory(QString::fromStdString(start.empty() ? "/" : start));
    if (RunFileDialog(dialog) != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return {};
    // The dialog's result is checked again on disk, so a path that is not a directory counts as no
    // choice.
    const QFileInfo info(chosen.front());
    if (!info.isDir()) return {};
    return QDir::cleanPath(info.absoluteFilePath()).toStdString();
}

std::string GetFolderName(QWidget* owner, std::string& path, const std::string& title, bool noNewFolder) {
    // The caller's path is overwritten before the dialog opens, so it stays changed even when the
    // user cancels.
    ExistingFolderOf(path);
    return BrowseForFolder(owner, path, title, noNewFolder);
}

std::string GetSpecialFolderPath(int csidl) {
    return GetSpecialFolder(csidl);
}

}  // namespace sv
