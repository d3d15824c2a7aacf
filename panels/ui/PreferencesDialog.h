// The Preferences window, a view of frmPreferences: the two prompts, the readable form of binary
// barcode values and the monitor delay (digits only; the model turns any other text into "0").
// The values shown are in effect at once; OK also stores them, Cancel keeps them for this run,
// and the close box puts back the stored values.
// The thread of the windows only.
#pragma once

#include <QDialog>

namespace sv {

class FieldBinder;
class frmPreferences;

class PreferencesDialog : public QDialog {
public:
    // The model must outlive the dialog.
    explicit PreferencesDialog(frmPreferences& model, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmPreferences& model_;
    FieldBinder* binder_;
    bool closing_ = false;
};

}  // namespace sv
