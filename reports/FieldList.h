// Field lists of the table reports: a text of blank-separated pieces "group#field" naming
// sub-macros of the catalogue's groups. The parsed form keeps only the pieces whose group is
// offered and whose field is one of that group's members (names compared exactly), as the
// field selector lists them; writing it back gives " group#field" per item. Pure functions over
// the table's entries; any thread that may read the table.
#pragma once

#include "processing/clsMacro.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

class clsMacros;

// One chosen field: its display text and its code (group position * 100 + field position,
// both from 0).
struct FieldItem {
    std::string text;
    std::int32_t itemData = 0;
};

// The catalogue entries of the group names, in the order given (names the table lacks are left out).
MacroList FieldGroups(const clsMacros& table, std::initializer_list<const char*> names);

// The display text of a field: the group's pop-up text with its first character upper-cased
// (when it has two characters or more), a blank, and the field's pop-up text.
std::string FieldItemText(const clsMacro& group, const clsMacro& field);

// The known fields of a field list text, in order (a field listed twice is listed twice).
std::vector<FieldItem> ParseFieldList(std::string_view text, const MacroList& groups);

// The field list text of the items: " group#field" for each.
std::string WriteFieldList(const std::vector<FieldItem>& items, const MacroList& groups);

// The fields of every group in order, for the Available list of a group.
std::vector<FieldItem> GroupFields(const MacroList& groups, std::size_t groupIndex);

}  // namespace sv
