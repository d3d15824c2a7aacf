#include "foundation/ui/FileDialogRunner.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QString>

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
    if (const FileDialogHook& hook = HookSlot()) {
        dialog.setResult(QDialog::Rejected);
        hook(dialog);
        return dialog.result();
    }
    if (!CanRunFileDialogs()) return QDialog::Rejected;
    return dialog.exec();
}

}  // namespace sv
