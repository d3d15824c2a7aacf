/*
 * Turns the stored project into typed values: ProjectSettings::Load calls one Load per group, and
 * each group reads through its own GroupReader. A struct starts out with its defaults and hands
 * its own members to the reader as fallbacks, so a missing setting keeps its initializer. The
 * script time limit, the exception folder, the monitor age and the report definitions need more
 * than one plain read. ProcessingMode and SecondaryInUse are worked out from the loaded values on
 * each call.
 */
#include "sessioncore/ProjectSettings.h"

#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"

#include <cmath>
#include <limits>

namespace sv {

namespace {

// Reads one group: a missing setting gives its default whatever the reader's errOnNotFound.
class GroupReader {
public:
    // The member is a copy of the settings, so switching errOnNotFound off here does not change
    // the caller's reader.
    explicit GroupReader(const clsXmlSettings& settings) : settings_(settings) { settings_.errOnNotFound = false; }

    std::string Text(const std::string& path, const std::string& def) const { return settings_.GetString(path, def); }
    std::int32_t Number(const std::string& path, std::int32_t def) const { return settings_.GetInteger(path, def); }
    // A check box: set unless it holds 0; a value that is no number gives the default.
    bool Flag(const std::string& path, bool def) const { return Number(path, def ? 1 : 0) != 0; }
    template <class Code>
    Code Coded(const std::string& path, Code def) const {
        // The default travels as its number and is cast back, so a missing setting returns the
        // enum value passed in. There is no range check: an unlisted code passes through.
        return static_cast<Code>(Number(path, static_cast<std::int32_t>(def)));
    }
    XmlDoc Document(const std::string& path) const { return settings_.GetXmlDoc(path); }

private:
    clsXmlSettings settings_;
};

// Scripts\\TimeLimit: milliseconds from 1 to the largest 32-bit number, as a number (rounded);
// anything else leaves the default, and the reason.
void ReadScriptTimeLimit(const std::string& stored, ReadingSettings& s) {
    const std::string text = TrimBlanks(stored);
    // A missing or blank limit keeps the default and leaves no problem text, unlike a value that
    // is refused below.
    if (text.empty()) return;
    double value = 0;
    // Text that is no number becomes 0 and so fails the range test below. "2500.4" rounds to 2500
    // and is taken; "0.4" rounds to 0 and is refused.
    const double ms = IsNumericText(text, &value) ? std::nearbyint(value) : 0;
    // The range is tested while the value is still a double, because casting one that does not fit
    // 32 bits would be undefined.
    if (ms >= 1 && ms <= std::numeric_limits<std::int32_t>::max()) {
        s.scriptTimeLimitMs = static_cast<std::int32_t>(ms);
        return;
    }
    s.scriptTimeLimitProblem = "The script time limit (Scripts\\TimeLimit) is no number of milliseconds from 1 to " +
                               std::to_string(std::numeric_limits<std::int32_t>::max()) + ": \"" + text +
                               "\"; scripts have the default of " + std::to_string(kDefaultScriptTimeLimitMs) + " ms";
}

// Line breaks are dropped, not turned into blanks: "a", CR LF, "b" becomes "ab".
std::string WithoutLineBreaks(const std::string& text) { return RemoveAll(RemoveAll(text, "\r"), "\n"); }

// The first element inside the embedded definitions, as a document's text on one line; "" when
// the setting holds no element.
std::string EmbeddedDefinitionsText(const GroupReader& read) {
    const XmlDoc stored = read.Document("Reports\\Reports1");
    if (!stored) return {};
    // Text or comments ahead of the definitions are also child nodes, so the walk goes on to the
    // first real element.
    pugi::xml_node child = stored->document_element().first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    if (!child) return {};
    const XmlDoc doc = NewXmlDocument(child.name());
    // A document has one root element, so the one made by NewXmlDocument gives way to a deep copy
    // of the child, with its attributes and content. The stored document is not changed.
    doc->remove_child(doc->document_element());
    doc->append_copy(child);
    return WithoutLineBreaks(XmlText(doc));
}

}  // namespace

std::int32_t ProfileSettings::ProcessingMode() const {
    // The goal's code itself names a mode unless it is document processing, which takes the
    // document profile's: 100 to 103 the profiles, 104 Barcode Reporting.
    const auto code = static_cast<std::int32_t>(goal == Goal::DocumentProcessing ? profile : static_cast<DocProfile>(goal));
    // Goal 105 with profile 102 gives 102 - 99 = 3, and goal 104 gives 5 whatever the profile.
    // Goal 105 with an unlisted profile such as 107 gives kModeNone.
    return code >= 100 && code <= 104 ? code - 99 : kModeNone;
}

ProfileSettings ProfileSettings::Load(const clsXmlSettings& settings) {
    const GroupReader read(settings);
    ProfileSettings s;
    s.goal = read.Coded("Main\\Profile", s.goal);
    s.profile = read.Coded("Doc\\Profile", s.profile);
    s.fileMode = read.Coded("Doc\\FileMode", s.fileMode);
    s.secondary = read.Coded("Doc\\SecondaryBc", s.secondary);
    return s;
}

InputSettings InputSettings::Load(const clsXmlSettings& settings) {
    const GroupReader read(settings);
    InputSettings s;
    s.sources = read.Text("Input\\Source", s.sources);
    s.pdf = read.Flag("Input\\Pdf", s.pdf);
    s.tiff = read.Flag("Input\\Tiff", s.tiff);
    s.jpeg = read.Flag("Input\\Jpeg", s.jpeg);
    s.includeMask = read.Text("Input\\IncludeMask", s.includeMask);
    s.excludeMask = read.Text("Input\\ExcludeMask", s.excludeMask);
    s.subfolders = read.Flag("Input\\Subfolders", s.subfolders);
    s.sort = read.Coded("Input\\Sort", s.sort);
    s.badFile = read.Coded("Input\\Exception", s.badFile);
    s.monitorAge = read.Text("Input\\MonitorAge", s.monitorAge);
    // A stored age that is no number counts as 0; a missing one as the default.
    s.monitorAgeMinutes = read.Number("Input\\MonitorAge", 0);
    // The number read above falls back to 0, so a missing age has the text "5" but the number 0
    // until this line makes it 5. A stored "5" passes here too, without effect; a stored "abc"
    // keeps 0.
    if (s.monitorAge == InputSettings().monitorAge) s.monitorAgeMinutes = InputSettings().monitorAgeMinutes;
    return s;
}

OutputSettings OutputSettings::Load(const clsXmlSettings& settings) {
    const GroupReader read(settings);
    OutputSettings s;
    s.root = read.Text("Output\\Root", s.root);
    s.exceptionFolder = read.Text("Output\\ExceptionFolder", s.exceptionFolder);
    // The reader's default covers only a missing setting; one that is stored but blank needs this
    // second step to keep the folder from being blank.
    if (IsBlank(s.exceptionFolder)) s.exceptionFolder = kExceptionsFolderTemplate;
    s.fileName = read.Text("Doc\\FileName", s.fileName);
    s.uniqueLength = read.Text("Doc\\UniqueLength", s.uniqueLength);
    s.deleteDocIdPage = read.Flag("Doc\\DeleteDocIdPage", s.deleteDocIdPage);
    s.deleteFolderIdPage = read.Flag("Doc\\DeleteFolderIdPage", s.deleteFolderIdPage);
    s.deleteBlankPage = read.Flag("Doc\\DeleteBlankPage", s.deleteBlankPage);
    s.noDocId = read.Coded("Doc\\NoDocId", s.noDocId);
    s.ifExists = read.Coded("Doc\\IfExists", s.ifExists);
    s.invalidChr = read.Coded("Doc\\InvalidChr", s.invalidChr);
    s.invalidChrReplace = read.Text("Doc\\InvalidChrReplace", s.invalidChrReplace);
    return s;
}

// The three definitions share one layout, so the root alone tells them apart: "Barcode1" reads
// "Barcode1\\Type", "Barcode1\\Pattern" and so on.
BarcodeSettings BarcodeSettings::Load(const clsXmlSettings& settings, const std::string& root) {
    const GroupReader read(settings);
    BarcodeSettings s;
    s.type = read.Number(root + "\\Type", s.type);
    s.orientation = read.Number(root + "\\Orientation", s.orientation);
    s.validation = read.Coded(root + "\\Validation", s.validation);
    s.minLength = read.Number(root + "\\MinBcLength", s.minLength);
    s.maxLength = read.Number(root + "\\MaxBcLength", s.maxLength);
    s.pattern = read.Text(root + "\\Pattern", s.pattern);
    s.startWith = read.Text(root + "\\StartWith", s.startWith);
    s.names = read.Document(root + "\\Names\\Reports1");
    return s;
}

std::int32_t SymbologyBoxes::Stored(std::string_view key) const {
    for (std::size_t i = 0; i < kReportingSymbologyKeys.size(); ++i) {
        // The position of a key is also the position of its number, as Load fills the array by the
        // same index. The match is exact, including case.
        if (kReportingSymbologyKeys[i] == key) return stored[i];
    }
    return 0;
}

SymbologyBoxes SymbologyBoxes::Load(const clsXmlSettings& settings) {
    const GroupReader read(settings);
    SymbologyBoxes s;
    s.autoDetect = read.Flag("Barcode\\Autodetect", s.autoDetect);
    for (std::size_t i = 0; i < kReportingSymbologyKeys.size(); ++i)
        s.stored[i] = read.Number("Barcode\\" + std::string(kReportingSymbologyKeys[i]), s.stored[i]);
    return s;
}

// The result refers to a member of this object, so it must not be used after the settings are
// replaced or destroyed.
const BarcodeSettings& ReadingSettings::Definition(const std::string& root) const {
    if (root == "Barcode1") return primary;
    if (root == "Barcode2") return secondary;
    return reporting;
}

ReadingSettings ReadingSettings::Load(const clsXmlSettings& settings) {
    const GroupReader read(settings);
    ReadingSettings s;
    s.reporting = BarcodeSettings::Load(settings, "Barcode");
    s.primary = BarcodeSettings::Load(settings, "Barcode1");
    s.secondary = BarcodeSettings::Load(settings, "Barcode2");
    s.symbologies = SymbologyBoxes::Load(settings);
    s.scripts = read.Text("Scripts\\Read", s.scripts);
    // Read as text, not through Number, so that a refused value can be quoted in
    // scriptTimeLimitProblem instead of silently turning into the default.
    ReadScriptTimeLimit(read.Text("Scripts\\TimeLimit", ""), s);
    return s;
}

PostProcessingSettings PostProcessingSettings::Load(const clsXmlSettings& settings) {
    const GroupReader read(settings);
    PostProcessingSettings s;
    s.action = read.Coded("Output\\PostProc", s.action);
    s.folder = read.Text("Output\\PostProcFolder", s.folder);
    return s;
}

ReportsSettings ReportsSettings::Load(const clsXmlSettings& settings) {
    const GroupReader read(settings);
    ReportsSettings s;
    // An embedded element comes first; the setting's plain text is taken only when there is no
    // element in it.
    s.definitions = EmbeddedDefinitionsText(read);
    if (s.definitions.empty()) s.definitions = read.Text("Reports\\Reports1", "");
    s.selected = read.Text("Reports\\Selected", "");
    return s;
}

bool ProjectSettings::SecondaryInUse() const {
    // Either setting alone can switch the second barcode off: a use of Alternative with type 101
    // still gives false.
    return profile.secondary != SecondaryUse::NotUsed && reading.secondary.type != kBarcodeTypeNone;
}

ProjectSettings ProjectSettings::Load(const clsXmlSettings& settings) {
    ProjectSettings s;
    s.profile = ProfileSettings::Load(settings);
    s.input = InputSettings::Load(settings);
    s.output = OutputSettings::Load(settings);
    s.reading = ReadingSettings::Load(settings);
    s.postProcessing = PostProcessingSettings::Load(settings);
    s.reports = ReportsSettings::Load(settings);
    return s;
}

}  // namespace sv
