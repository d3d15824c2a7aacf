/*
 * Asks for one name in a modal dialog and returns it through a prompt function. That function sets
 * the kind and the proposed text before each showing, and showEvent turns the kind into the
 * captions. The answer is read from bOk, which the OK button's handler sets, and not from the
 * dialog's result code.
 */
#include "editors/frmEnterName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

frmEnterName::frmEnterName(QWidget* parent)
    : QDialog(parent),
      txtName_(new QLineEdit(this)),
      label1_(new QLabel(QStringLiteral("Name:"), this)),
      okButton_(new QPushButton(QStringLiteral("OK"), this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("frmEnterName"));
    setModal(true);
    txtName_->setObjectName(QStringLiteral("txtName"));
    txtName_->setMinimumWidth(280);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setBuddy(txtName_);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setDefault(true);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_);
    layout->addWidget(txtName_);
    layout->addLayout(buttons);
    // Keeps the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(okButton_, &QPushButton::clicked, this, [this] {
        bOk = true;
        accept();
    });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
}

void frmEnterName::showEvent(QShowEvent* event) {
    setWindowTitle(Q("Enter " + sNameType + " Name"));
    label1_->setText(Q(sNameType + " Name"));
    bOk = false;
    // The proposed text is selected, so the first character typed replaces it.
    txtName_->selectAll();
    txtName_->setFocus();
    QDialog::showEvent(event);
}

NamePrompt EnterNamePrompt(frmEnterName& dialog, std::function<int(QDialog&)> runModal) {
    // The function keeps a reference to the dialog but owns its runModal.
    return [&dialog, runModal = std::move(runModal)](const std::string& kind,
                                                     const std::string& preset) -> std::optional<std::string> {
        dialog.sNameType = kind;
        dialog.txtName().setText(Q(preset));
        // showEvent clears this too, but runModal could return without a showing, and an earlier
        // OK would then count again.
        dialog.bOk = false;
        if (runModal) {
            runModal(dialog);
        } else {
            dialog.exec();
        }
        // Empty text confirmed with OK comes back as an empty string, which differs from the
        // nullopt of a cancelled prompt.
        if (!dialog.bOk) return std::nullopt;
        return dialog.txtName().text().toStdString();
    };
}

}  // namespace sv
