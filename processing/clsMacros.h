// The macro table behind every name template: the known macros (clsMacro entries, keyed by their
// lower-case names), cutting a text into tokens, looking them up, and replacing them by their
// value or one of their texts. Values come from the macro context and the project settings the
// table was made with. gMacros() is the program's table; BuildMacroTable (MacroCatalogue.h)
// fills it. A table is used on one thread at a time.
//
// A value is data, never template text: what a macro gives is not expanded again within the
// call, and a barcode value put into a unique-index token is escaped, so ExpandUniqueIndex
// resolves only the index.
#pragma once

#include "foundation/clsDictionary.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroContext.h"
#include "processing/clsMacro.h"
#include "sessioncore/ProjectSettings.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// Source of the table's errors ("Unknown Macro: ...").
inline constexpr const char* kMacrosErrorSource = "Macros";

class clsMacros {
public:
    clsMacros(MacroContext& context, const clsXmlSettings& settings);
    clsMacros(const clsMacros&) = delete;
    clsMacros& operator=(const clsMacros&) = delete;

    // The unknown tokens met by the last MacrosList, TokenList, ExpandFmt or Expand on this
    // table, each as written, in the order met (a repeated one each time).
    std::string UnknownMacros;

    // Receives the unknown tokens when Expand raises for them (the session's fatal-error text).
    std::function<void(const std::string&)> fatalErrorSink;

    MacroContext& Context() const { return context_; }
    const clsXmlSettings& Settings() const { return settings_; }
    // The typed settings the macros read: those a running session bound (BindProject), else the
    // settings as they are now, loaded afresh at each call (the reference holds until the next).
    const ProjectSettings& Project() const;
    // A session binds its loaded settings for its run (nullptr ends the binding); the settings
    // must outlive the binding.
    void BindProject(const ProjectSettings* project) { boundProject_ = project; }

    // The entries in the order added.
    const MacroList& Entries() const { return cMacros_.Values(); }
    std::size_t Count() const { return cMacros_.Values().size(); }
    void Clear();

    // The entry of a name or a token (trimmed, "<" ">" dropped, cut at ":", compared without
    // regard to case; "#" is not treated: "fil#path" names no entry); nullptr when none.
    std::shared_ptr<clsMacro> Find(std::string_view sName) const;

    // Adds an entry; a leading "*" in the name sets bReplaceAll. A name already present gives
    // the existing entry unchanged (not added to parent either). A new entry is also appended to
    // parent when given.
    std::shared_ptr<clsMacro> Add(std::string_view sName, const std::string& sPopUp, const std::string& sHeader,
                                  const std::string& sValue, MacroList* parent = nullptr);

    // The text that inserts the macro: "*" (replace-all entries) + "<" + Name + ">"; "<>" when unknown.
    std::string macro(std::string_view sName) const;

    // The entries of a list text's tokens in order (keyed by the body before ":"); unknown tokens
    // go to UnknownMacros.
    MacroList MacrosList(std::string_view text);

    // The names of a text's known tokens as registered, with "|" + the parameters when given
    // ("<inpfile:x>" gives "InpFile|x"); unknown tokens go to UnknownMacros.
    std::vector<std::string> TokenList(std::string_view text);

    // The text with each token replaced by sFormat, whose codes are "&v" (the value, computed
    // only when asked), "&h" (header), "&n" (name), "&p" (pop-up) and "&b" (pop-up in braces).
    // Unknown tokens are listed and, with deleteUnknownMacros, removed. Never raises for them.
    std::string ExpandFmt(std::string_view text, std::string_view sFormat, bool deleteUnknownMacros);

    // ExpandFmt with "&v". Unknown tokens raise error 1 "Unknown Macro: " + the tokens (source
    // "Macros", the tokens also to fatalErrorSink, UnknownMacros left empty), unless
    // deleteUnknownMacros, which removes them and leaves them in UnknownMacros.
    std::string Expand(std::string_view text, bool deleteUnknownMacros = false);

    // A name template "folder|file|extension" as a path: each part expanded; a non-empty folder
    // gets a trailing "/", a non-empty extension a leading "." when it has none; the parts
    // joined and normalised ("\" read as "/", doubled separators collapsed).
    std::string ExpandFile(std::string_view nameTemplate, bool deleteUnknownMacros = false);

    // The second expansion of an expanded path that holds unique-index tokens ("<fidx...>", left
    // by "<BcValue:u>" and index fields): only those tokens are replaced, by the context's
    // gFileIndex; every other text, "<...>" from data included, stays as it is.
    std::string ExpandUniqueIndex(std::string_view text);

    // Cuts the text into tokens and returns "": it checks nothing.
    std::string Verify(std::string_view text) const;

    // Removes the barcode field macros ("BcValue" + number + "-" + field).
    void PurgeBarcodeNames();

    // Appends the other table's entries (shared, not copied) in order. When one of its names is
    // already here, error 457 is raised and this table is left as it was.
    void AddCollection(const clsMacros& other);

    // Runs a value computation that expands through this table again under a guard: a value
    // that needs itself (an output root naming <OutputRoot>) raises instead of recursing.
    template <class F>
    std::string Nested(const std::string& key, F&& compute) {
        Guard guard(*this, key);
        return compute();
    }

private:
    class Guard {
    public:
        Guard(clsMacros& table, const std::string& key);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        clsMacros& table_;
        std::string key_;
    };

    std::string Replacement(const clsMacro& entry, const std::string& subMacro, const std::string& param,
                            std::string_view sFormat);

    MacroContext& context_;
    const clsXmlSettings& settings_;
    const ProjectSettings* boundProject_ = nullptr;
    mutable ProjectSettings unboundProject_;  // the last load without a bound session
    clsDictionaryT<std::shared_ptr<clsMacro>> cMacros_;
    std::set<std::string> inProgress_;
};

}  // namespace sv
