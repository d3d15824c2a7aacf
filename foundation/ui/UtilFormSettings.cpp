/*
 * Saves and restores what the user entered in a window by walking its child widgets and matching
 * each with a named value in the settings store. Bind decides from a widget's class and object
 * name whether and how it is stored; StoredValue and ApplyStoredValue then convert between the
 * widget's state and text, and must stay each other's inverse. The form functions fill in the
 * default application and section, run the single-control functions over the widgets, and then
 * deal with the window's position. Loading centres a window at most, while saving records its
 * frame.
 */
#include "foundation/ui/UtilFormSettings.h"

#include "foundation/UtilRegSettings.h"
#include "foundation/UtilStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <charconv>
#include <cctype>

namespace sv {

namespace {

enum class ControlKind { None, CheckBox, ComboIndex, OptionButton, CodedText, PlainText };

// What Bind finds out about a widget: the form its value takes and the name it is stored under.
// The default, None, means the widget is not persisted.
struct ControlBinding {
    ControlKind kind = ControlKind::None;
    std::string valueName;
};

constexpr const char* kPlainTextPrefix = "dbcmb";

// A name shorter than the prefix compares unequal. An empty prefix matches every name, which is
// why ForEachControl tests for that case first.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Chooses the binding by the first test that matches, so the order counts: a line edit whose name
// has the plain-text prefix and also ends in "_" is stored as coded text, not plain. The control
// must not be null.
ControlBinding Bind(QWidget* control) {
    const std::string name = control->objectName().toStdString();
    // Without a name there is no key to store under; leaving here also makes name.back() below
    // valid.
    if (name.empty()) return {};
    const bool plainTextName = StartsWith(name, kPlainTextPrefix);
    if (qobject_cast<QCheckBox*>(control)) return {ControlKind::CheckBox, name};
    // A combo box with the plain-text prefix falls through to the last test, so that its text is
    // stored instead of its index.
    if (qobject_cast<QComboBox*>(control) && !plainTextName) return {ControlKind::ComboIndex, name};
    if (qobject_cast<QRadioButton*>(control)) {
        const QVariant index = control->property(kControlIndexProperty);
        // Option buttons that share an object name would otherwise share one stored value: the
        // name "opt" with index 2 is stored as "opt2", and without the property as "opt".
        return {ControlKind::OptionButton, index.isValid() ? name + std::to_string(index.toInt()) : name};
    }
    if ((qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control)) && name.back() == '_')
        return {ControlKind::CodedText, name};
    if (plainTextName && (qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control))) {
        return {ControlKind::PlainText, name};
    }
    return {};
}

std::string ControlText(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText().toStdString();
    if (auto* box = qobject_cast<QPlainTextEdit*>(control)) return box->toPlainText().toStdString();
    return {};
}

// The control's value in its stored form.
std::string StoredValue(QWidget* control, ControlKind kind) {
    switch (kind) {
        case ControlKind::CheckBox:
            // Qt numbers PartiallyChecked 1 and Checked 2, while the stored form has them the
            // other way round; a plain cast would swap the two states.
            switch (qobject_cast<QCheckBox*>(control)->checkState()) {
                case Qt::Checked: return "1";
                case Qt::PartiallyChecked: return "2";
                default: return "0";
            }
        case ControlKind::ComboIndex:
            return std::to_string(qobject_cast<QComboBox*>(control)->currentIndex());
        case ControlKind::OptionButton:
            return qobject_cast<QRadioButton*>(control)->isChecked() ? "True" : "False";
        case ControlKind::CodedText:
            return EncodeSettingText(ControlText(control));
        case ControlKind::PlainText:
            return ControlText(control);
        case ControlKind::None:
            break;
    }
    return {};
}

// Accepts only a text that is an integer from end to end: "12" passes, while "", " 12", "+12",
// "12x" and an overflowing number fail. For "12x" out has already become 12, so callers must use
// it only after a true result.
bool ReadInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Reads "true" and "false" in any letter case, or an integer where every value but 0 counts as
// true: "-1" gives true, "0" gives false, and "yes" fails with out untouched.
bool ReadFlag(const std::string& text, bool& out) {
    const std::string lower = ToLowerAscii(text);
    if (lower == "true") {
        out = true;
        return true;
    }
    if (lower == "false") {
        out = false;
        return true;
    }
    int number = 0;
    if (!ReadInt(text, number)) return false;
    out = number != 0;
    return true;
}

void SetControlText(QWidget* control, const std::string& text) {
    const QString q = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(q);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A combo box that is not editable takes only a text found in its list and otherwise keeps
        // its selection.
        combo->setCurrentText(q);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        box->setPlainText(q);
    }
}

// Gives the control a stored value; a value it cannot take leaves it unchanged.
void ApplyStoredValue(QWidget* control, ControlKind kind, const std::string& stored) {
    int number = 0;
    bool flag = false;
    switch (kind) {
        case ControlKind::CheckBox:
            // The range test comes first because the mapping below would turn any number other
            // than 0 and 1 into the partial state.
            if (ReadInt(stored, number) && number >= 0 && number <= 2) {
                qobject_cast<QCheckBox*>(control)->setCheckState(
                    number == 0 ? Qt::Unchecked : number == 1 ? Qt::Checked : Qt::PartiallyChecked);
            }
            break;
        case ControlKind::ComboIndex: {
            auto* combo = qobject_cast<QComboBox*>(control);
            // An index of -1 means no selection and is valid. A combo box with 3 entries takes -1
            // to 2, an empty one only -1, so its list must be filled before the settings are
            // loaded.
            if (ReadInt(stored, number) && number >= -1 && number < combo->count()) combo->setCurrentIndex(number);
            break;
        }
        case ControlKind::OptionButton:
            if (ReadFlag(stored, flag)) qobject_cast<QRadioButton*>(control)->setChecked(flag);
            break;
        case ControlKind::CodedText:
            SetControlText(control, DecodeSettingText(stored));
            break;
        case ControlKind::PlainText:
            SetControlText(control, stored);
            break;
        case ControlKind::None:
            break;
    }
}

std::string FormAppName(const std::string& appName) {
    return appName.empty() ? ExecutableBaseName() : appName;
}

std::string FormSection(const std::string& section) {
    return section.empty() ? std::string(kRegConfigurationSection) : section;
}

// The combined hint holds one bit for each button, so the comparison demands both; a window with
// only a minimize button does not pass by its hints.
bool HasMinMaxButtons(const QWidget* form) {
    const Qt::WindowFlags flags = form->windowFlags();
    if ((flags & Qt::WindowMinMaxButtonsHint) == Qt::WindowMinMaxButtonsHint) return true;
    // A plain window without customised decorations gets both buttons.
    return form->windowType() == Qt::Window && !(flags & Qt::CustomizeWindowHint);
}

template <class Fn>
void ForEachControl(QWidget* form, const std::string& exclusionPrefix, Fn&& fn) {
    // The search goes through all levels below the form, so controls inside group boxes and tabs
    // are included; the form itself is not visited.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const std::string name = control->objectName().toStdString();
        if (!exclusionPrefix.empty() && StartsWith(name, exclusionPrefix)) continue;
        try {
            fn(control);
        } catch (...) {
            // One control's failure leaves the others to be handled.
        }
    }
}

}  // namespace

// Hands out a reference to one flag shared by the whole program, so callers set it by assigning to
// the result.
bool& gMainWindowActivated() {
    static bool activated = false;
    return activated;
}

void LoadControlSetting(QWidget* control, const std::string& appName, const std::string& section) {
    const ControlBinding binding = Bind(control);
    if (binding.kind == ControlKind::None) return;
    // The present state serves as the fallback of the lookup. When nothing is stored, the two
    // texts are equal and the control is not touched, so it sends no change signals.
    const std::string current = StoredValue(control, binding.kind);
    const std::string stored = GetRegSetting(appName, section, binding.valueName, current);
    if (stored != current) ApplyStoredValue(control, binding.kind, stored);
}

void SaveControlSetting(QWidget* control, const std::string& appName, const std::string& section) {
    const ControlBinding binding = Bind(control);
    if (binding.kind == ControlKind::None) return;
    SaveRegSetting(appName, section, binding.valueName, StoredValue(control, binding.kind));
}

void LoadFormSettings(QWidget* form, const std::string& appName, const std::string& section,
                      const std::string& exclusionPrefix) {
    if (!form) return;
    const std::string app = FormAppName(appName);
    const std::string sec = FormSection(section);
    ForEachControl(form, exclusionPrefix, [&](QWidget* control) { LoadControlSetting(control, app, sec); });

    // The controls have been restored by now whatever the outcome; the early returns from here on
    // skip only the centring.
    if (!HasMinMaxButtons(form) || gMainWindowActivated()) return;
    if (!GetRegSetting(app, sec, "WposLeft", "").empty()) return;  // a stored position is not applied
    const QScreen* screen = form->screen();
    if (!screen) return;
    // Centres within the whole screen, with the screen's origin added so that a window on a second
    // monitor stays there. On a 1920 by 1080 screen at 0,0 an 800 by 600 frame goes to 560,240.
    const QRect area = screen->geometry();
    const QRect frame = form->frameGeometry();
    form->move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}

void SaveFormSettings(QWidget* form, const std::string& appName, const std::string& section,
                      const std::string& exclusionPrefix) {
    if (!form) return;
    const std::string app = FormAppName(appName);
    const std::string sec = FormSection(section);
    ForEachControl(form, exclusionPrefix, [&](QWidget* control) { SaveControlSetting(control, app, sec); });

    // A minimized window keeps the position saved earlier, though its controls have just been
    // stored.
    if (!HasMinMaxButtons(form) || form->isMinimized()) return;
    const QRect frame = form->frameGeometry();
    // The values describe the frame with its decorations, not the client area. A stored WposLeft
    // also stops LoadFormSettings from centring the window from then on.
    SaveRegSetting(app, sec, "WposLeft", std::to_string(frame.x()));
    SaveRegSetting(app, sec, "WposTop", std::to_string(frame.y()));
    SaveRegSetting(app, sec, "WposWidth", std::to_string(frame.width()));
    SaveRegSetting(app, sec, "WposHeight", std::to_string(frame.height()));
}

}  // namespace sv
