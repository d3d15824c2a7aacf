/*
 * Gathers distinct macro tokens from the boxes and turns them into display rows. AddBox feeds both
 * token lists through AddCollection, and Rows looks up and expands each item anew on every call,
 * so its values follow the table's current state.
 */
#include "editors/MacroSampleList.h"

#include "editors/TemplateCheck.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/clsMacros.h"

#include <algorithm>

namespace sv {

void MacroSampleList::AddCollection(const std::vector<std::string>& tokens) {
    for (const std::string& token : tokens) {
        if (!token.empty() && token.front() == '$') continue;
        // Duplicates are judged by the written form, so one macro with two different parameters
        // gives two items.
        const std::string item = TokenAsWritten(token);
        if (std::find(cItems_.begin(), cItems_.end(), item) == cItems_.end()) cItems_.push_back(item);
    }
}

void MacroSampleList::AddBox(clsMacros& table, const std::string& cList, const std::string& text) {
    AddCollection(GetMacroTokenList(table, cList));
    AddCollection(GetMacroTokenList(table, text));
}

std::vector<MacroSampleRow> MacroSampleList::Rows(clsMacros& table) const {
    std::vector<MacroSampleRow> rows;
    for (const std::string& item : cItems_) {
        MacroSampleRow row;
        row.macro = "<" + item + ">";
        if (const std::shared_ptr<clsMacro> entry = table.Find(row.macro)) row.description = entry->PopUp;
        row.value = " ";
        // If the expansion throws, nothing has been appended yet, and the row keeps its single
        // blank.
        try {
            row.value += ExpandTwice(table, row.macro);
        } catch (const std::exception&) {
            // A value that cannot be made on the sample shows empty.
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace sv
