// The list behind the macro sample grid: every macro the editor's boxes offer or use, once each
// in the order first met, with its description and its value on the sample data the editor's
// last check left in the macro context. Pop-up commands ("$CL") are no macros and are left out.
// Works on the macro table it is given; one thread at a time.
#pragma once

#include <string>
#include <vector>

namespace sv {

class clsMacros;

struct MacroSampleRow {
    std::string macro;        // "<" + item + ">"
    std::string description;  // the macro's pop-up text ("" when the table does not know it)
    std::string value;        // a blank, then the value expanded twice ("" when it fails)
};

class MacroSampleList {
public:
    void Clear() { cItems_.clear(); }
    // Appends the tokens of a token list ("BcValue|u", "InpFile") not yet listed; commands are
    // skipped, parameters written as a template writes them ("BcValue:u").
    void AddCollection(const std::vector<std::string>& tokens);
    // The tokens of a box's offered list and then of its text.
    void AddBox(clsMacros& table, const std::string& cList, const std::string& text);
    const std::vector<std::string>& Items() const { return cItems_; }
    // The grid's rows, computed now.
    std::vector<MacroSampleRow> Rows(clsMacros& table) const;

private:
    std::vector<std::string> cItems_;
};

}  // namespace sv
