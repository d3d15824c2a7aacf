/*
 * Registers macros under their lower-case names and rewrites texts that hold their tokens. Expand,
 * which ExpandFile calls once per part, goes through ExpandFmt: the text is cut into tokens, Find
 * looks each one up, and Replacement asks the entry for its value or one of its texts. Entries
 * receive this table as an argument, so computing a value may call back into it; Nested and its
 * Guard stop a value that needs itself. Such inner calls can also write UnknownMacros, which the
 * outer call therefore assigns only at its end.
 */
#include "processing/clsMacros.h"

#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "foundation/UtilIsValidFileName.h"
#include "processing/MacroTokens.h"

#include <algorithm>
#include <unordered_map>

namespace sv {

// Both arguments are kept by reference, so they must outlive the table.
clsMacros::clsMacros(MacroContext& context, const clsXmlSettings& settings) : context_(context), settings_(settings) {}

const ProjectSettings& clsMacros::Project() const {
    if (boundProject_ != nullptr) return *boundProject_;
    // The load goes into a mutable member because this const method returns a reference; a local
    // would be gone on return.
    unboundProject_ = ProjectSettings::Load(settings_);
    return unboundProject_;
}

clsMacros::Guard::Guard(clsMacros& table, const std::string& key) : table_(table), key_(key) {
    // The insert both tests and marks: it fails when the key is already being computed further up
    // the call chain. Raising from the constructor means this guard's destructor does not run, so
    // the mark of the outer computation stays until that one ends.
    if (!table_.inProgress_.insert(key_).second) {
        RaiseError(err::kGeneral, kMacrosErrorSource, "Macro refers to itself: <" + key_ + ">");
    }
}

clsMacros::Guard::~Guard() { table_.inProgress_.erase(key_); }

// Entries are shared, so one still held by a parent list or a caller lives on after leaving the
// table.
void clsMacros::Clear() {
    cMacros_.Clear();
    UnknownMacros.clear();
}

std::shared_ptr<clsMacro> clsMacros::Find(std::string_view sName) const {
    const auto found = cMacros_.Find(NormalizeMacroName(sName));
    return found ? *found : nullptr;
}

std::shared_ptr<clsMacro> clsMacros::Add(std::string_view sName, const std::string& sPopUp, const std::string& sHeader,
                                         const std::string& sValue, MacroList* parent) {
    const bool replaceAll = sName.starts_with('*');
    // The star goes before the lookup, so "*Name" and "Name" are the same entry and whichever is
    // added first decides bReplaceAll.
    if (replaceAll) sName.remove_prefix(1);
    const std::string name = NormalizeMacroName(sName);
    if (auto existing = Find(name)) return existing;

    auto entry = std::make_shared<clsMacro>();
    entry->PopUp = sPopUp;
    entry->header = sHeader;
    entry->Name = name;
    entry->bReplaceAll = replaceAll;
    entry->SetValue(sValue);
    entry->LowName = ToLowerText(name);
    cMacros_.Add(entry->LowName, entry);
    if (parent) parent->push_back(entry);
    return entry;
}

std::string clsMacros::macro(std::string_view sName) const {
    const auto entry = Find(sName);
    if (!entry) return "<>";
    return (entry->bReplaceAll ? "*<" : "<") + entry->Name + ">";
}

MacroList clsMacros::MacrosList(std::string_view text) {
    MacroList list;
    std::string unknown;
    for (const MacroToken& token : SplitMacroTokens(text)) {
        if (auto entry = Find(MacroTokenKey(token.text))) {
            list.push_back(std::move(entry));
        } else {
            unknown += token.text;
        }
    }
    UnknownMacros = unknown;
    return list;
}

std::vector<std::string> clsMacros::TokenList(std::string_view text) {
    std::vector<std::string> names;
    std::string unknown;
    for (const MacroToken& token : SplitMacroTokens(text)) {
        const auto entry = Find(MacroTokenKey(token.text));
        if (!entry) {
            unknown += token.text;
            continue;
        }
        // For "<inpfile:x>" the colon is at 8 and the size is 11, so 11 - 8 - 2 = 1 character is
        // taken: the "x" without the closing ">".
        const std::size_t colon = token.text.find(':');
        names.push_back(colon == std::string::npos
                            ? entry->Name
                            : entry->Name + "|" + token.text.substr(colon + 1, token.text.size() - colon - 2));
    }
    UnknownMacros = unknown;
    return names;
}

std::string clsMacros::Replacement(const clsMacro& entry, const std::string& subMacro, const std::string& param,
                                   std::string_view sFormat) {
    // One pass over the format, so a value holding "&h" stays as it is.
    std::string out;
    for (std::size_t i = 0; i < sFormat.size(); ++i) {
        // An "&" at the very end has no code after it and gives '\0', which the default case
        // copies as plain text.
        const char code = i + 1 < sFormat.size() && sFormat[i] == '&' ? sFormat[i + 1] : '\0';
        switch (code) {
            case 'v': out += entry.value(*this, subMacro, param); break;
            case 'h': out += entry.HeaderExp(*this, subMacro); break;
            case 'n': out += entry.NameExp(*this, subMacro); break;
            case 'p': out += entry.PopupExp(*this, subMacro); break;
            case 'b': out += entry.PopupBraceExp(*this, subMacro); break;
            // The continue skips the extra ++i below, so only the "&" is used up and the next
            // character is looked at afresh: "&&v" gives "&" followed by the value.
            default: out += sFormat[i]; continue;
        }
        ++i;
    }
    return out;
}

std::string clsMacros::ExpandFmt(std::string_view text, std::string_view sFormat, bool deleteUnknownMacros) {
    UnknownMacros.clear();
    // Each token is replaced where it stands in the given text, so nothing a value brings in
    // is taken for a token. The list of unknown tokens is kept here until the end: values that
    // expand through this table themselves overwrite UnknownMacros meanwhile.
    std::string unknown;
    std::unordered_map<std::string, std::string> done;  // token as written -> replacement
    std::string out;
    std::size_t from = 0;
    for (const MacroToken& token : SplitMacroTokens(text)) {
        out.append(text.substr(from, token.pos - from));
        from = token.pos + token.text.size();
        // A token repeated in the same spelling reuses its first replacement, so its value is
        // computed once per call. Unknown tokens are not stored in done, which is why a repeated
        // one is listed each time.
        if (const auto it = done.find(token.text); it != done.end()) {
            out += it->second;
            continue;
        }
        const MacroTokenParts parts = ParseMacroToken(token.text);
        const auto entry = Find(parts.name);
        if (!entry) {
            unknown += token.text;
            if (!deleteUnknownMacros) out += token.text;
            continue;
        }
        const std::string replacement = Replacement(*entry, parts.subMacro, parts.param, sFormat);
        out += replacement;
        done.emplace(token.text, replacement);
    }
    out.append(text.substr(std::min(from, text.size())));
    UnknownMacros = unknown;
    return out;
}

std::string clsMacros::Expand(std::string_view text, bool deleteUnknownMacros) {
    std::string result = ExpandFmt(text, "&v", deleteUnknownMacros);
    if (!UnknownMacros.empty() && !deleteUnknownMacros) {
        // The tokens are copied before the member is cleared, since both the sink and the error
        // text need them. The sink is called first because raising leaves the method.
        const std::string unknown = UnknownMacros;
        UnknownMacros.clear();
        if (fatalErrorSink) fatalErrorSink(unknown);
        RaiseError(err::kGeneral, kMacrosErrorSource, "Unknown Macro: " + unknown);
    }
    return result;
}

std::string clsMacros::ExpandFile(std::string_view nameTemplate, bool deleteUnknownMacros) {
    // The template is split before anything is expanded, so a "|" inside a value cannot shift the
    // parts. Parts "out", "a" and "txt" give "out/a.txt".
    const NameTemplateParts parts = SplitTemplateParts(nameTemplate);
    std::string folder = Expand(parts.folder, deleteUnknownMacros);
    if (!folder.empty()) AddTrailingSeparator(folder);
    const std::string file = Expand(parts.file, deleteUnknownMacros);
    std::string ext = Expand(parts.ext, deleteUnknownMacros);
    if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
    return NormalizePath(folder + file + ext);
}

std::string clsMacros::ExpandUniqueIndex(std::string_view text) {
    const auto fidx = Find("fidx");
    if (!fidx) return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (const MacroToken& token : SplitMacroTokens(text)) {
        const MacroTokenParts parts = ParseMacroToken(token.text);
        // Comparing entries rather than spellings accepts any form of the name that Find resolves.
        // A skipped token leaves from where it was, so its text is copied unchanged with the next
        // append.
        if (!parts.subMacro.empty() || Find(parts.name) != fidx) continue;
        out.append(text.substr(from, token.pos - from));
        out += fidx->value(*this, {}, parts.param);
        from = token.pos + token.text.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string clsMacros::Verify(std::string_view text) const {
    SplitMacroTokens(text);
    return {};
}

void clsMacros::PurgeBarcodeNames() {
    // Keys are gathered first because deleting while walking Values() would change the list under
    // the loop.
    std::vector<std::string> purge;
    for (const auto& entry : cMacros_.Values()) {
        if (entry->Name.starts_with("BcValue") && entry->Name.size() > 8 && entry->Name[8] == '-') {
            purge.push_back(entry->LowName);
        }
    }
    for (const std::string& key : purge) cMacros_.Delete(key);
}

void clsMacros::AddCollection(const clsMacros& other) {
    // All names are checked before the first one is added; a single loop doing both would leave
    // the table half merged when a later name is a duplicate.
    const MacroList entries = other.Entries();
    for (const auto& entry : entries) {
        if (cMacros_.IsPresent(entry->LowName)) {
            RaiseError(err::kDuplicateKey, kMacrosErrorSource,
                       ErrorDescription(err::kDuplicateKey) + ": " + entry->Name);
        }
    }
    for (const auto& entry : entries) cMacros_.Add(entry->LowName, entry);
}

}  // namespace sv
