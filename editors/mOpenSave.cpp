/*
 * Asks the user for a file to open and returns its path, or an empty string. Filters arrive as one
 * "description|pattern|..." list, which the string helpers parse anew on each call.
 * ShowFileDialog() picks the starting filter, folder and name, adjusts the name box when the
 * filter changes, and completes the chosen path at the end. Filter numbers given by callers count
 * from 1, with 0 for none, while SelectedFilterPattern() counts from 0.
 */
#include "editors/mOpenSave.h"

#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "foundation/ui/FileDialogRunner.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/QtFileDialogs.h"
#include "processing/MacroText.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include <cstdio>
#include <utility>
#include <vector>

namespace sv {

namespace {

struct Filter {
    std::string description;
    std::string pattern;
};

std::vector<Filter> ParseFilters(const std::string& filterList) {
    const std::vector<std::string> parts = SplitByDelimiter(filterList, "|", false);
    std::vector<Filter> filters;
    // Parts are taken in pairs, and a last description without a pattern is dropped: three parts
    // give one filter.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

bool HasExtension(const std::string& path) { return !PathExtPart(ToSlashPath(path)).empty(); }

// The name box of the dialog's own widgets.
QLineEdit* NameBox(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

}  // namespace

std::string FileDialogErrorText(std::int32_t code) {
    char hex[16];
    // The unsigned cast prints negative codes in two's complement: -1 becomes FFFFFFFF, which fits
    // the buffer with its end mark. Code 255 reads "255  0xFF".
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
    return "File Open Dialog error: \n" + std::to_string(code) + "  0x" + hex;
}

int FilterIndexForFile(const std::string& name, const std::string& filterList) {
    // Looks only at the last four characters: "scan.TIF" gives ".tif" and then "tif", while
    // "a.jpeg" gives "jpeg" and then "jpg". A shorter extension in a longer name, as in "page.ai",
    // leaves "e.ai" and finds nothing. The pattern must be exactly "*." plus the extension, so a
    // combined one such as "*.tif;*.jpg" does not match.
    std::string ext = ToLowerAscii(name.size() > 4 ? name.substr(name.size() - 4) : name);
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (ext == "jpeg") ext = "jpg";
    if (ext == "tiff") ext = "tif";
    const std::vector<Filter> filters = ParseFilters(filterList);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (filters[i].pattern == "*." + ext) return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string SelectedFilterPattern(const std::string& filterList, int index) {
    const std::vector<Filter> filters = ParseFilters(filterList);
    if (index < 0 || static_cast<std::size_t>(index) >= filters.size()) return {};
    const std::string& pattern = filters[static_cast<std::size_t>(index)].pattern;
    // A combined pattern names no single extension that could be appended, so it counts as none.
    return pattern.find(';') == std::string::npos ? pattern : std::string();
}

// Swaps the extension of the typed name for that of the filter: "scan.tif" with "*.jpg" has its
// dot at 4, and 4 + 5 >= 8 cuts it to "scan", giving "scan.jpg". Endings longer than four
// characters are taken as part of the name, so "v1.backup" becomes "v1.backup.jpg".
NameBoxChange NameBoxForFilter(const std::string& typed, const std::string& pattern) {
    NameBoxChange change;
    if (pattern.size() >= 3 && pattern != "*.*") change.defaultSuffix = pattern.substr(2);
    if (typed.empty() || pattern == "*.*") {
        change.setText = !typed.empty();
        return change;
    }
    std::string name = typed;
    const std::size_t dot = name.rfind('.');
    if (name.size() > 4 && dot != std::string::npos && dot + 5 >= name.size()) name.resize(dot);
    const std::size_t patternDot = pattern.find('.');
    if (pattern.size() >= 4 && patternDot != std::string::npos) {
        change.setText = true;
        change.text = name + pattern.substr(patternDot);
    }
    return change;
}

// An existing file is returned untouched, even without an extension. Otherwise "scan" becomes
// "scan.jpg" under "*.jpg", and "scan.tif" when the filter gives no single extension.
std::string CompleteChosenPath(const std::string& path, const std::string& selectedPattern) {
    if (path.empty() || IsExistingFile(path)) return path;
    std::string result = path;
    if (selectedPattern.size() > 2 && selectedPattern != "*.*" && !HasExtension(result)) {
        result += selectedPattern.substr(1);
    }
    if (!HasExtension(result)) result += ".tif";
    return result;
}

std::string StartFolderOf(const std::string& startName) {
    const std::string path = ToSlashPath(startName);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) return path.substr(0, slash);
    return QDir::currentPath().toStdString();
}

// An index of 0 lets the extension of startName choose the filter.
std::string ShowFileDialog(QWidget* owner, const std::string& startName, const std::string& filterList, int index,
                           const std::string& title) {
    try {
        if (!startName.empty() && index == 0) index = FilterIndexForFile(startName, filterList);
        const std::vector<Filter> filters = ParseFilters(filterList);

        QFileDialog dialog(owner, QString::fromStdString(title));
        // Qt's own dialog is required, because NameBox() looks for a child widget that a native
        // dialog would not provide.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Open"));

        // The filters Qt shows, each with the index of its entry in the list.
        QStringList qtFilters;
        // Entries for which Qt gets no filter are skipped, so positions can differ: if the second
        // of three is skipped, this holds 0 and 2.
        std::vector<int> entryOf;
        for (std::size_t i = 0; i < filters.size(); ++i) {
            const QStringList one = ToQtNameFilters(filters[i].description + "|" + filters[i].pattern);
            if (one.isEmpty()) continue;
            qtFilters << one.front();
            entryOf.push_back(static_cast<int>(i));
        }
        // Stays at the first filter when index is 0 or its entry was skipped.
        int selected = 0;  // position in qtFilters
        for (std::size_t q = 0; q < entryOf.size(); ++q) {
            if (entryOf[q] == index - 1) selected = static_cast<int>(q);
        }
        // Accepts the -1 that indexOf() returns for an unknown filter and gives an empty pattern
        // for it.
        const auto patternAt = [&](int q) {
            return q >= 0 && q < static_cast<int>(entryOf.size())
                       ? SelectedFilterPattern(filterList, entryOf[static_cast<std::size_t>(q)])
                       : std::string();
        };
        if (!qtFilters.isEmpty()) {
            dialog.setNameFilters(qtFilters);
            dialog.selectNameFilter(qtFilters[selected]);
        }
        // The handler below is connected later and does not see the initial selection, so the
        // first suffix is set here.
        dialog.setDefaultSuffix(QString::fromStdString(NameBoxForFilter({}, patternAt(selected)).defaultSuffix));

        std::string folder = StartFolderOf(startName);
        if (!IsExistingFolder(folder)) folder = QDir::currentPath().toStdString();
        dialog.setDirectory(QString::fromStdString(folder));
        // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole text is the
        // name.
        const std::string name = ToSlashPath(startName).substr(ToSlashPath(startName).rfind('/') + 1);
        if (!name.empty() && name.find_first_of("*?") == std::string::npos) {
            dialog.selectFile(QString::fromStdString(name));
        }

        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
            const NameBoxChange change =
                NameBoxForFilter(NameBox(dialog) ? NameBox(dialog)->text().toStdString() : std::string(),
                                 patternAt(static_cast<int>(qtFilters.indexOf(chosen))));
            dialog.setDefaultSuffix(QString::fromStdString(change.defaultSuffix));
            if (change.setText && NameBox(dialog)) NameBox(dialog)->setText(QString::fromStdString(change.text));
        });

        dialog.adjustSize();
        CenterForm(&dialog);
        if (RunFileDialog(dialog) != QDialog::Accepted) return {};
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return {};
        // Read after the dialog has closed, since the user may have switched filters.
        const std::string pattern = patternAt(static_cast<int>(qtFilters.indexOf(dialog.selectedNameFilter())));
        return CompleteChosenPath(chosen.front().toStdString(), pattern);
    } catch (const SvError& e) {
        ShowMessage(FileDialogErrorText(e.number()));
    } catch (const std::exception&) {
        ShowMessage(FileDialogErrorText(err::kGeneral));
    }
    // Reached after an error has been shown; the caller gets the same empty string as for Cancel.
    return {};
}

}  // namespace sv
