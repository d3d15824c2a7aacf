// Small window helpers that the main window, the panel views and the dialogs share: the error box
// of a caught error, centring a window, toolbar buttons by key, coded combo items, the image-file
// open dialog and the background colours that show whether a box can be edited.
// The thread of the windows only.
#pragma once

#include <QIcon>

#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QComboBox;
class QToolBar;
class QWidget;

namespace sv {

// When an error is pending: a message box with the text and a line break (when the text is not
// empty), "Error from " and the error's source, a line break, its description and a line break;
// the pending error is then cleared. Nothing when no error is pending.
void ShowErrorMessage(const std::string& text = {});

// The box that tells the user a file or folder could not be opened on the desktop: whether it is
// gone or the desktop could not open it.
void ShowOpenFailed(const std::string& path);

// Moves a window that is neither minimised nor maximised to the middle of its screen.
void CenterForm(QWidget* form);

// Toolbar button styles.
inline constexpr std::int32_t tbrDefault = 0;
inline constexpr std::int32_t tbrCheck = 1;
inline constexpr std::int32_t tbrButtonGroup = 2;  // checkable; one of the toolbar's group is checked
inline constexpr std::int32_t tbrSeparator = 3;
inline constexpr std::int32_t tbrPlaceholder = 4;

// The pictures of a toolbar by key (an image list); an unknown key gives a null icon.
using ToolbarImages = std::function<QIcon(const std::string& key)>;

// Adds an item to the toolbar and returns its action (object name = key), visible and enabled:
// a separator (named only when key is not empty); a placeholder whose width is `image` read as
// twips; any other style a button with the caption (when given), the picture of key `image` and
// the tool tip. Buttons of the group style are checkable and exclusive among themselves.
QAction* AddToolbarButton(QToolBar& toolbar, std::int32_t style, const std::string& key, const std::string& tooltip,
                          const std::string& image, const std::string& caption = {},
                          const ToolbarImages& images = {});

// The combo convention of coded items: when the list holds more than `position` items, the item
// at `position` is selected if none is, then every item written "[code]text" shows its text and
// carries the code as its data. A shorter list is left as it is. A code that is not a number
// raises error 13 "Type mismatch".
void SelectComboByCode(QComboBox& combo, std::int32_t position);

// The code of the selected item, or `def` when nothing is selected.
std::int32_t ComboItemData(const QComboBox& combo, std::int32_t def);

// The open dialog for one image file, owned by gDialogOwner (which is then cleared): it starts at
// the path (the documents folder when empty), offers the filter (by default image files, then
// all files) and has the title ("Enter File Name" when empty). The chosen path, or "" when
// cancelled; a failure is shown by ShowErrorMessage("FOD") and gives "".
std::string BrowseForImageFile(const std::string& path, const std::string& filter = {},
                               const std::string& title = {});

// Background of a box that can be edited (the window colour) or cannot (the button face), by
// the widget's enabled state, or by a text box's read-only ("locked") state.
void SetControlColorByEnabled(QWidget& control);
void SetTextBoxColorByEnabled(QWidget& textBox);
void SetTextBoxColorByLocked(QWidget& textBox);

}  // namespace sv
