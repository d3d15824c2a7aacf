/*
 * Turns a toolkit-neutral message box request into a QMessageBox and its outcome back into a
 * MsgAnswer. Three small mappings translate the buttons, the answer and the icon; MakeQtMessageBox
 * uses them to build the dialog without showing it, and ShowQtMessageBox runs it modally and
 * translates the result. Installing the handler registers ShowQtMessageBox as the function that
 * serves the program's requests.
 */
#include "foundation/ui/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace sv {

namespace {

QMessageBox::StandardButtons ButtonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumerators; the box then still has a button to close it
    // with.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ButtonOf(MsgAnswer answer) {
    switch (answer) {
    case MsgAnswer::Ok: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeQtMessageBox(const MessageBoxRequest& request, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromStdString(request.title));
    box->setText(QString::fromStdString(request.text));
    box->setIcon(IconOf(request.icon));
    if (!request.details.empty()) box->setDetailedText(QString::fromStdString(request.details));
    box->setStandardButtons(ButtonsOf(request.buttons));
    // The standard buttons must be set first, since button() finds only buttons the box already
    // holds. It gives null for a default answer the box lacks, such as Yes in an Ok box, and Qt
    // then picks the default itself.
    if (QAbstractButton* def = box->button(ButtonOf(request.defaultAnswer))) {
        box->setDefaultButton(qobject_cast<QPushButton*>(def));
    }
    return box;
}

MsgAnswer ShowQtMessageBox(const MessageBoxRequest& request) {
    const std::unique_ptr<QMessageBox> box = MakeQtMessageBox(request, QApplication::activeWindow());
    box->exec();
    // Without a clicked button, standardButton gives NoButton, which takes the default branch to
    // the fallbacks below.
    switch (box->standardButton(box->clickedButton())) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: break;
    }
    // Closed from its title bar: the escape answer.
    if (request.buttons == MsgButtons::YesNo) return MsgAnswer::No;
    if (request.buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    // Only OkCancel and YesNoCancel are left here, and both have a Cancel button.
    return MsgAnswer::Cancel;
}

void InstallQtMessageBoxHandler() { SetMessageBoxHandler(&ShowQtMessageBox); }

}  // namespace sv
