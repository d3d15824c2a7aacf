/*
 * Shows pending errors and failed opens in message boxes, places windows, builds toolbar items and
 * decodes combo entries. BrowseForImageFile reports its own failures along the shared error path:
 * the caught exception becomes the pending error, which ShowErrorMessage turns into text and
 * clears. SelectComboByCode has to run on a filled combo before ComboItemData can return its
 * codes. The three colour functions differ only in how they decide that a box is editable;
 * SetEditableLook does the painting for them.
 */
#include "foundation/ui/InterfaceHelpers.h"

#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "foundation/ui/QtFileDialogs.h"
#include "foundation/ui/UtilTextToPixels.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <charconv>

namespace sv {

namespace {

// Descriptions and patterns alternate between the bars. The bar at the end leaves an empty fifth
// part without a partner, which ToQtNameFilters passes over.
constexpr const char* kDefaultImageFilter =
    "Image Files (*.tif, *.jpg, *.bmp, *.pdf)|*.tif;*.jpg;*.bmp;*.pdf|All Files (*.*)|*.*|";

// The exclusive group of a toolbar's group-style buttons, made with the first of them.
QActionGroup& ButtonGroupOf(QToolBar& toolbar) {
    // The object name is the only record of the group, so both places that spell it must agree.
    // The toolbar is its parent and deletes it.
    auto* group = toolbar.findChild<QActionGroup*>(QStringLiteral("tbrButtonGroup"), Qt::FindDirectChildrenOnly);
    if (group == nullptr) {
        group = new QActionGroup(&toolbar);
        group->setObjectName(QStringLiteral("tbrButtonGroup"));
        group->setExclusive(true);
    }
    return *group;
}

// A widget of any other type counts as not read-only.
bool IsReadOnlyBox(const QWidget& box) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&box)) return line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&box)) return plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(&box)) return rich->isReadOnly();
    return false;
}

// The button face for a box that cannot be edited, the window background otherwise.
void SetEditableLook(QWidget& box, bool editable) {
    QPalette palette = box.palette();
    // The colours come from the application's palette because the box's own Base may already have
    // been replaced by an earlier call; this way a box can switch back and forth.
    const QPalette standard = QGuiApplication::palette();
    const QColor colour = editable ? standard.color(QPalette::Base) : standard.color(QPalette::Button);
    // All three groups are set, so the colour stays the same when the window loses focus or the
    // box is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colour);
    }
    box.setPalette(palette);
}

}  // namespace

void ShowErrorMessage(const std::string& text) {
    const std::optional<SvError>& pending = PendingError();
    if (!pending) return;
    // The message is put together before the clear, because pending refers to the stored error
    // itself. With the text "FOD" the box starts with a line "FOD", followed by the source and the
    // description.
    std::string message;
    if (!text.empty()) message = text + "\n";
    message += "Error from " + pending->source() + "\n" + pending->description() + "\n";
    ClearPendingError();
    MessageBoxRequest request;
    request.text = message;
    request.icon = MsgIcon::Critical;
    ShowMessageBox(request);
}

void ShowOpenFailed(const std::string& path) {
    // This only chooses the wording of the second line; the box is shown either way.
    const bool exists = IsExistingFile(path) || IsExistingFolder(path);
    MessageBoxRequest request;
    request.text = "Could not open " + path + "\n" +
                   (exists ? "The desktop has no program to open it with (is xdg-open installed?)."
                           : "It does not exist (any more).");
    request.icon = MsgIcon::Warning;
    ShowMessageBox(request);
}

void CenterForm(QWidget* form) {
    if (form == nullptr || form->isMinimized() || form->isMaximized()) return;
    QScreen* screen = form->screen() != nullptr ? form->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // The frame, title bar included, is centred on the whole screen area. On a 1920 x 1080 screen
    // at 0,0 an 800 x 600 frame goes to 560,240; area.x() and area.y() carry the offset of a
    // further screen.
    const QRect area = screen->geometry();
    const QSize size = form->frameGeometry().size();
    form->move(area.x() + area.width() / 2 - size.width() / 2, area.y() + area.height() / 2 - size.height() / 2);
}

QAction* AddToolbarButton(QToolBar& toolbar, std::int32_t style, const std::string& key, const std::string& tooltip,
                          const std::string& image, const std::string& caption, const ToolbarImages& images) {
    QAction* action = nullptr;
    if (style == tbrSeparator) {
        action = toolbar.addSeparator();
    } else if (style == tbrPlaceholder) {
        auto* spacer = new QWidget(&toolbar);
        std::int32_t twips = 0;
        // Text that does not start with a number leaves twips at 0.
        std::from_chars(image.data(), image.data() + image.size(), twips);
        spacer->setFixedWidth(TwipsToPixels(twips, &toolbar));
        action = toolbar.addWidget(spacer);
    } else {
        action = toolbar.addAction(images ? images(image) : QIcon(), QString::fromStdString(caption));
        action->setToolTip(QString::fromStdString(tooltip));
        // A button that shows only its picture is named by its tool tip.
        if (caption.empty()) {
            // The toolbar makes the button while adding the action, so it can be looked up only
            // from here on.
            if (QWidget* button = toolbar.widgetForAction(action)) button->setAccessibleName(action->toolTip());
        }
        if (style == tbrCheck || style == tbrButtonGroup) action->setCheckable(true);
        if (style == tbrButtonGroup) ButtonGroupOf(toolbar).addAction(action);
    }
    if (!key.empty()) action->setObjectName(QString::fromStdString(key));
    action->setVisible(true);
    action->setEnabled(true);
    return action;
}

void SelectComboByCode(QComboBox& combo, std::int32_t position) {
    // Position 2 needs at least three items. A shorter list returns before any decoding and keeps
    // its bracketed texts.
    if (position < 0 || combo.count() < position + 1) return;
    if (combo.currentIndex() < 0) combo.setCurrentIndex(position);
    for (int i = 0; i < combo.count(); ++i) {
        const std::string text = combo.itemText(i).toStdString();
        const std::size_t close = text.find(']');
        // Items without a bracketed prefix keep their text and data.
        if (text.empty() || text.front() != '[' || close == std::string::npos) continue;
        const std::string code = text.substr(1, close - 1);
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
        // The whole bracket content must be a number in the signed 16-bit range: "[-5]Name"
        // becomes "Name" with data -5, while "[]", "[12a]" and "[40000]" raise the error. Items
        // ahead of the bad one have been rewritten by then.
        if (code.empty() || ec != std::errc() || end != code.data() + code.size() || value < -32768 ||
            value > 32767) {
            RaiseStandardError(13, "SelectComboByCode");
        }
        combo.setItemText(i, QString::fromStdString(text.substr(close + 1)));
        combo.setItemData(i, value);
    }
}

std::int32_t ComboItemData(const QComboBox& combo, std::int32_t def) {
    if (combo.currentIndex() < 0) return def;
    const QVariant data = combo.currentData();
    // A selected item without a code gives 0; def stands only for no selection.
    return data.isValid() ? data.toInt() : 0;
}

std::string BrowseForImageFile(const std::string& path, const std::string& filter, const std::string& title) {
    FileDialogRequest request;
    request.owner = gDialogOwner();
    // Cleared before anything can fail, so a later dialog does not inherit this owner.
    gDialogOwner() = nullptr;
    try {
        request.filter = filter.empty() ? kDefaultImageFilter : filter;
        request.title = title.empty() ? "Enter File Name" : title;
        if (path.empty()) {
            request.folder = GetMyDocumentsFolder();
        } else if (IsExistingFile(ToSlashPath(path))) {
            SetOpenDialogStart(request, path);
        } else {
            // A name in a missing or existing folder is not proposed: the nearest existing folder.
            SetOpenDialogStart(request, NearestExistingFolder(ToSlashPath(path)));
        }
        const std::vector<std::string> chosen = RunFileDialogProvider(request);
        return chosen.empty() ? std::string() : TrimAtNull(chosen.front());
    } catch (...) {
        // ShowErrorMessage stays silent without a pending error, so the caught one has to be
        // stored first.
        SetPendingError(CurrentErrorAsSvError("BrowseForImageFile"));
        ShowErrorMessage("FOD");
        return {};
    }
}

void SetControlColorByEnabled(QWidget& control) { SetEditableLook(control, control.isEnabled()); }

void SetTextBoxColorByEnabled(QWidget& textBox) { SetEditableLook(textBox, textBox.isEnabled()); }

// Looks at the read-only state alone: a disabled box that is not read-only still gets the editable
// colour.
void SetTextBoxColorByLocked(QWidget& textBox) { SetEditableLook(textBox, !IsReadOnlyBox(textBox)); }

}  // namespace sv
