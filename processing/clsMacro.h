// One entry of the macro table: a macro's names and texts (pop-up, report header), and how its
// value is computed from the macro context, either by its name or from a context node through
// an XPath and a modifier ("path", "file", "count", "val", ...). Entries are shared between the
// table, group lists and tables they were copied into; they never change once bound.
// Used on one thread at a time, like the table that evaluates them.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sv {

class clsMacro;
class clsMacros;
using MacroList = std::vector<std::shared_ptr<clsMacro>>;

class clsMacro {
public:
    std::string Name;     // as registered, without a leading "*"
    std::string PopUp;    // pop-up menu text; "-" makes a separator
    std::string header;   // report column header
    std::string LowName;  // Name in lower case: the table's key
    bool bReplaceAll = false;  // chosen from a pop-up menu it replaces the box's whole text
    std::int32_t nodeType = 0;  // MacroContext.h: 0 by name, 1..9 a context node, 100 the group's node
    std::string nodeXPath;      // evaluated from the node; "" the node's own text
    std::string nodeModif;      // what is made of the selected value
    MacroList macros;           // a group's sub-macros in catalogue order

    // The value for a sub-macro name and a parameter text. table supplies the context, the
    // settings and the sub-macro lookup; parentNode replaces the entry's own context node when
    // given. Errors of the computation (a too short substring, an unknown macro in the output
    // root, ...) reach the caller.
    std::string value(clsMacros& table, const std::string& subMacro, const std::string& param,
                      pugi::xml_node parentNode = {}) const;

    void SetValue(const std::string& newVal) { storedValue_ = newVal; }
    const std::string& StoredValue() const { return storedValue_; }
    void InitNodeType(std::int32_t nType, const std::string& nXPath, const std::string& Modif);

    // The texts of a token: the entry's own, followed by the sub-macro's when subMacro names an
    // entry of the table. PopupBraceExp puts them in "<" ">" and is "" when both pop-ups are
    // missing (no pop-up and no known sub-macro).
    std::string NameExp(const clsMacros& table, const std::string& subMacro) const;
    std::string PopupExp(const clsMacros& table, const std::string& subMacro) const;
    std::string HeaderExp(const clsMacros& table, const std::string& subMacro) const;
    std::string PopupBraceExp(const clsMacros& table, const std::string& subMacro) const;

private:
    std::string NodeValue(clsMacros& table, pugi::xml_node node) const;
    std::string NamedValue(clsMacros& table, const std::string& param) const;

    std::string storedValue_;
};

}  // namespace sv
