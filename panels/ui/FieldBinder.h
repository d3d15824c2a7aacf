// Binds a control model's fields to Qt widgets: a check box, a combo box of coded items, the radio
// buttons of an option array, a line edit, and any other widget (button, frame, label) whose shown
// and enabled states follow its field. A user's change sets the field; every change of a field of
// the model shows all bound fields again, so the states a model rule sets appear at once. The
// binder never decides a state itself. Its listeners on the model's fields go with it (and so
// with its view). The thread of the windows only.
#pragma once

#include "panels/ChangeListeners.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace sv {

class ControlContainer;
class ControlField;

class FieldBinder : public QObject {
public:
    // The model must outlive the binder's use of it; a binder that is gone leaves no listener.
    FieldBinder(ControlContainer& model, QWidget* view);

    // Widgets made for the field of that name (and array index), named after it ("optProfile_1"
    // for index 1), children of parent.
    QCheckBox* Check(const char* control, const QString& caption, QWidget* parent);
    QComboBox* Combo(const char* control, QWidget* parent);
    // A combo box made elsewhere (of a class of its own), bound as Combo binds one; returns it.
    template <class C>
    C* BindCombo(const char* control, C* combo) {
        Bind(control, static_cast<QComboBox*>(combo));
        return combo;
    }
    QRadioButton* Option(const char* control, std::int32_t index, const QString& caption, QWidget* parent);
    // readOnly: a locked box the user cannot type in (its text is set by a menu or an editor).
    QLineEdit* Text(const char* control, QWidget* parent, bool readOnly = false);
    // A widget made elsewhere whose shown and enabled states follow the field; returns it.
    template <class W>
    W* Follow(const char* control, W* widget, std::int32_t index = -1) {
        Add(control, index, widget, Role::Follow);
        return widget;
    }

    // Shows every bound field now: values, shown and enabled states; then onRefresh.
    void Refresh();
    // What the view shows beside the fields (titles, lists) after each refresh.
    std::function<void()> onRefresh;

    ControlContainer& Model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Role { Check, Combo, Option, Text, Follow };
    struct Bound {
        ControlField* field;
        QPointer<QWidget> widget;
        Role role;
    };
    ControlField& Field(const char* control, std::int32_t index) const;
    void Add(const char* control, std::int32_t index, QWidget* widget, Role role);
    void Bind(const char* control, QComboBox* combo);
    void Show(const Bound& bound);
    // Runs a user's change unless the binder is showing the model (its own echo).
    template <class F>
    void UserChange(F&& change);

    ControlContainer& model_;
    std::vector<Bound> bound_;
    std::map<std::string, QButtonGroup*> groups_;
    std::vector<ChangeListeners::Subscription> listeners_;
    bool showing_ = false;
};

}  // namespace sv
