// The file open dialog of the image picker: a non-native QFileDialog over a filter list written
// "Description|*.tif|All Files (*.*)|*.*", which keeps the name box in step with the chosen filter,
// captions its button "&Open", and makes sure a typed name that does not exist gets an
// extension. The rule functions below work without a dialog. The thread of the windows only.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace sv {

// The 1-based index of the first filter whose pattern field is exactly "*." and the extension
// of the name (its last four characters in lower case without a leading "."; "jpeg" counts as
// "jpg", "tiff" as "tif"); 0 when no filter has it. A field of several patterns never matches.
int FilterIndexForFile(const std::string& name, const std::string& filterList);

// The single pattern of the filter at the 0-based index; "" when the field is missing, empty or
// holds several patterns.
std::string SelectedFilterPattern(const std::string& filterList, int index);

// What a change of the filter does to the dialog's name box and default extension.
struct NameBoxChange {
    bool setText = false;      // the name box takes `text`
    std::string text;
    std::string defaultSuffix; // the extension the dialog adds to a typed name without one
};

// For the typed name and the newly selected pattern: an empty name or the every-file pattern
// "*.*" empties the box; a single pattern such as "*.tif" becomes the default extension ("tif")
// and replaces the typed name's own extension ("scan.jpg" -> "scan.tif").
NameBoxChange NameBoxForFilter(const std::string& typed, const std::string& pattern);

// The path the dialog returns: an existing file as it is; a name that does not exist and has no
// extension gets the selected single pattern's (".tif" for "*.tif"), and ".tif" when it still
// has none.
std::string CompleteChosenPath(const std::string& path, const std::string& selectedPattern);

// The folder the dialog opens in: the part of the start name before its last "/" (or "\") when
// one stands after the first character, else the current folder.
std::string StartFolderOf(const std::string& startName);

// The message of a dialog that failed: "File Open Dialog error: ", a line break, the number in
// decimal, "  0x" and the number in capital hexadecimal.
std::string FileDialogErrorText(std::int32_t code);

// Shows the open dialog owned by `owner` for an existing file: the start name (a file, a folder
// followed by a pattern such as "/scans/*.*", or empty), the filter list, the 1-based filter to
// select (0: the one FilterIndexForFile gives for the start name, the first when none) and the
// title. The chosen path, or "" when cancelled; a failure is shown as "File Open Dialog error: "
// with its number and gives "".
std::string ShowFileDialog(QWidget* owner, const std::string& startName, const std::string& filterList, int index,
                           const std::string& title);

}  // namespace sv
