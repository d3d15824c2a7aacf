/*
 * Converts between a stored field list, written as "Group#Field" pieces separated by spaces, and
 * items that carry a display text and a number. FieldGroups picks the groups, ParseFieldList and
 * GroupFields make items from them, and WriteFieldList turns items back into text. The number
 * holds positions in the group list, so items must be written with the same list they were made
 * from.
 */
#include "reports/FieldList.h"

#include "foundation/UtilXmlAPI.h"
#include "processing/clsMacros.h"

#include <cctype>

namespace sv {

namespace {

FieldItem MakeItem(const MacroList& groups, std::size_t g, std::size_t f) {
    // Field 5 of group 2 gets 2 * 100 + 5 = 205. A field index must stay below 100, or the number
    // would read as a field of a later group.
    return {FieldItemText(*groups[g], *groups[g]->macros[f]), static_cast<std::int32_t>(g * 100 + f)};
}

}  // namespace

MacroList FieldGroups(const clsMacros& table, std::initializer_list<const char*> names) {
    MacroList groups;
    for (const char* name : names) {
        // A name not in the table leaves no gap, so later groups move up one index.
        if (auto entry = table.Find(name)) groups.push_back(std::move(entry));
    }
    return groups;
}

std::string FieldItemText(const clsMacro& group, const clsMacro& field) {
    std::string groupText = group.PopUp;
    // A pop-up text of a single character keeps its case; "page" becomes "Page".
    if (groupText.size() >= 2) groupText[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(groupText[0])));
    return groupText + " " + field.PopUp;
}

std::vector<FieldItem> ParseFieldList(std::string_view text, const MacroList& groups) {
    std::vector<FieldItem> items;
    for (const std::string& piece : SplitToCollection(text, " ")) {
        const std::vector<std::string> parts = SplitToCollection(piece, "#");
        // Pieces that are not exactly a group and a field are dropped, as are names that match
        // nothing. Names are compared with their case, and repeated pieces give repeated items.
        if (parts.size() != 2) continue;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (groups[g]->Name != parts[0]) continue;
            const MacroList& fields = groups[g]->macros;
            for (std::size_t f = 0; f < fields.size(); ++f) {
                if (fields[f]->Name == parts[1]) {
                    items.push_back(MakeItem(groups, g, f));
                    break;
                }
            }
            break;  // the first group of that name decides
        }
    }
    return items;
}

std::string WriteFieldList(const std::vector<FieldItem>& items, const MacroList& groups) {
    std::string text;
    for (const FieldItem& item : items) {
        const auto g = static_cast<std::size_t>(item.itemData / 100);
        const auto f = static_cast<std::size_t>(item.itemData % 100);
        // Also drops negative numbers: -1 gives remainder -1, which becomes a huge index when cast
        // to size_t.
        if (g >= groups.size() || f >= groups[g]->macros.size()) continue;
        // Each item brings its own leading blank, so a non-empty result starts with one.
        text += " " + groups[g]->Name + "#" + groups[g]->macros[f]->Name;
    }
    return text;
}

std::vector<FieldItem> GroupFields(const MacroList& groups, std::size_t groupIndex) {
    std::vector<FieldItem> items;
    if (groupIndex >= groups.size()) return items;
    for (std::size_t f = 0; f < groups[groupIndex]->macros.size(); ++f) items.push_back(MakeItem(groups, groupIndex, f));
    return items;
}

}  // namespace sv
