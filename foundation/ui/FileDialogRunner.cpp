#include "foundation/ui/FileDialogRunner.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QString>
#include <QTreeView>

#include <utility>

namespace sv {

namespace {

FileDialogHook& HookSlot() {
    static FileDialogHook hook;
    return hook;
}

// A platform whose windows nobody sees: a modal dialog there would wait forever.
bool IsInvisiblePlatform(const QString& platform) {
    return platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal"));
}

// The dialog's detail view gives the name column most of its width and cuts the size, type and
// date columns short; those take the width of their contents and the name column the rest.
void FitDetailColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) return;  // the desktop's own dialog
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

}  // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(HookSlot(), std::move(hook));
}

bool CanRunFileDialogs() {
    if (HookSlot()) return true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    return !IsInvisiblePlatform(QGuiApplication::platformName());
}

int RunFileDialog(QFileDialog& dialog) {
    FitDetailColumns(dialog);
    if (const FileDialogHook& hook = HookSlot()) {
        dialog.setResult(QDialog::Rejected);
        hook(dialog);
        return dialog.result();
    }
    if (!CanRunFileDialogs()) return QDialog::Rejected;
    return dialog.exec();
}

}  // namespace sv
