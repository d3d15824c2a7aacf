// The support request window: the user describes the problem, gives contact data, chooses the
// session files, makes the request archive and sends it to support (or copies the address and
// the archive name to send it by hand). A view of SupportRequest, which holds the rules; the
// window shows its fields and asks it what is enabled. The thread of the windows only.
#pragma once

#include "support/SupportRequest.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace sv {

inline constexpr std::int32_t kHelpSupportRequest = 64;

struct SupportWindowServices {
    // Shows the four file commands (caption, "<$SUPT>" parameter) in the program's pop-up menu
    // for the anchor box, whose commands reach SubmitFiles; empty: the window's own menu calls
    // SubmitFiles directly.
    std::function<void(QLineEdit& anchor, const std::vector<std::pair<std::string, std::string>>& items)>
        filesMenu;
    // Runs the file list dialog; empty: exec().
    std::function<int(QDialog&)> runModal;
    // Sends a request; empty: the sending layer with the installation's mail server.
    SupportRequest::MailSender send;
    // Asks for the mail server's password at send time; empty: a password dialog.
    std::function<std::optional<std::string>()> askPassword;
};

class frmRequestSupport : public QDialog {
public:
    frmRequestSupport(SupportRequest::Environment environment, SupportWindowServices services,
                      QWidget* parent = nullptr);

    // Starts a request for the results file ("" for none); a results file that does not load is
    // said in a box. Does not show the window.
    void Init(const std::string& rsltFile);
    // The file list dialog for "EDIT", "RPRT", "DOCS" or "EXPT"; OK merges or replaces the list.
    void SubmitFiles(const std::string& sParam);

    // The buttons, as a click runs them.
    void ClearClicked();
    void AddFilesClicked();
    void GenerateClicked();
    void SubmitClicked();
    void CopyEmailClicked();
    void CopyZipClicked();
    void DoneClicked();

    // The contact fields and the message as typed.
    SupportContact Contact() const;
    SupportRequest& Model() { return model_; }
    // The buttons' enabled states follow the model (Timer1 every 200 ms, and when a send starts
    // or ends; tests call it directly).
    void RefreshButtons();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void ShowFiles();
    MailOutcome SendWithMailLayer(const MailRequest& request, std::string& errorText);
    std::optional<std::string> AskPasswordDialog();

    SupportRequest model_;
    SupportWindowServices services_;
    QPlainTextEdit* txtRequestMssage_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtCompany_ = nullptr;
    QLineEdit* txtEmail_ = nullptr;
    QLineEdit* txtPhone_ = nullptr;
    QLineEdit* txtZipFile_ = nullptr;
    QLineEdit* txtDummy_ = nullptr;
    QListWidget* lstFiles_ = nullptr;
    QLabel* lblSubmit_ = nullptr;
    QLabel* lblTo_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QPushButton* cmdSubmit_ = nullptr;
    QPushButton* cmdGenerate_ = nullptr;
    QPushButton* cmdSubmitFiles_ = nullptr;
    QPushButton* cmdCopyEmail_ = nullptr;
    QTimer* timer1_ = nullptr;
};

}  // namespace sv
