// The view of the Status panel: labels and locked boxes that show the oucStatus model's fields
// (texts, which of them are shown, the red of the exception fields) and its message box; "View
// All" hands the click to the model. The view repaints whenever the model says it has changed.
// The thread of the windows only.
#pragma once

#include <QWidget>

#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sv {

class oucStatus;

class StatusPanelView : public QWidget {
public:
    // The model must outlive the view; the view takes the model's onShown.
    explicit StatusPanelView(oucStatus& model, QWidget* parent = nullptr);
    ~StatusPanelView() override;

    // Shows the model's fields now.
    void Refresh();

private:
    QLineEdit* Box(const char* control, QWidget* parent);

    oucStatus& model_;
    std::map<std::string, QWidget*> shown_;  // control name -> its widget
    QLabel* lblPD_;
    QLabel* lblPE_;
    QLabel* lblEX_;
    QPushButton* cmdViewExceptions_;
    QPlainTextEdit* txtOut_;
};

}  // namespace sv
