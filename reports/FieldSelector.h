// The field selector's rules without its window: the groups a table report offers, the fields
// of the chosen group that are not chosen yet, and the chosen fields in column order, with Add
// (before the first selected chosen field, else at the end), Delete, Up and Down over the
// selections the window hands in, and the field list text of the chosen fields. One thread.
#pragma once

#include "reports/FieldList.h"

#include <string>
#include <vector>

namespace sv {

class FieldSelector {
public:
    // The groups offered and the field list to edit: the first group is chosen and the known
    // fields of the list are the chosen ones.
    void Init(MacroList groups, const std::string& fieldText);

    const MacroList& Groups() const { return groups_; }
    // The pop-up texts of the groups, for the group list.
    std::vector<std::string> GroupTexts() const;
    int Group() const { return group_; }
    void SetGroup(int group);

    // The chosen group's fields whose text is not among the chosen ones.
    std::vector<FieldItem> Available() const;
    const std::vector<FieldItem>& Selected() const { return selected_; }

    // Positions are rows of Available() and Selected(). Each returns the rows of Selected() to
    // show selected afterwards.
    std::vector<int> Add(const std::vector<int>& available, const std::vector<int>& selected);
    std::vector<int> Delete(const std::vector<int>& selected);
    std::vector<int> Move(const std::vector<int>& selected, bool down);

    // The field list of the chosen fields: " group#field" for each, "" for none.
    std::string Result() const { return WriteFieldList(selected_, groups_); }

private:
    MacroList groups_;
    int group_ = -1;
    std::vector<FieldItem> selected_;
};

}  // namespace sv
