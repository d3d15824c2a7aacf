#include "foundation/ui/FileDialogRunner.h"

#include <QFileDialog>

#include <utility>

namespace sv {

namespace {

FileDialogHook& HookSlot() {
    static FileDialogHook hook;
    return hook;
}

}  // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(HookSlot(), std::move(hook));
}

int RunFileDialog(QFileDialog& dialog) {
    if (const FileDialogHook& hook = HookSlot()) {
        dialog.setResult(QDialog::Rejected);
        hook(dialog);
        return dialog.result();
    }
    return dialog.exec();
}

}  // namespace sv
