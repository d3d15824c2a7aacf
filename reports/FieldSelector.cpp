/*
 * Holds the chosen fields as one ordered list and works out from it, on each call, what the
 * current group still has to offer. Row numbers given to Add therefore refer to Available() as it
 * stands at that moment, and a change to the chosen list can make earlier rows stale. Add, Delete
 * and Move skip rows outside the lists. Until Init supplies groups, nothing is on offer.
 */
#include "reports/FieldSelector.h"

#include <algorithm>
#include <set>

namespace sv {

void FieldSelector::Init(MacroList groups, const std::string& fieldText) {
    groups_ = std::move(groups);
    group_ = groups_.empty() ? -1 : 0;
    selected_ = ParseFieldList(fieldText, groups_);
}

std::vector<std::string> FieldSelector::GroupTexts() const {
    std::vector<std::string> texts;
    for (const auto& group : groups_) texts.push_back(group->PopUp);
    return texts;
}

// A position outside the groups is ignored, so group_ stays -1 or a valid index into groups_.
void FieldSelector::SetGroup(int group) {
    if (group >= 0 && group < static_cast<int>(groups_.size())) group_ = group;
}

std::vector<FieldItem> FieldSelector::Available() const {
    std::vector<FieldItem> available;
    if (group_ < 0) return available;
    for (FieldItem& field : GroupFields(groups_, static_cast<std::size_t>(group_))) {
        const bool chosen = std::any_of(selected_.begin(), selected_.end(),
                                        [&](const FieldItem& item) { return item.text == field.text; });
        if (!chosen) available.push_back(std::move(field));
    }
    return available;
}

std::vector<int> FieldSelector::Add(const std::vector<int>& available, const std::vector<int>& selected) {
    const std::vector<FieldItem> offered = Available();
    std::vector<FieldItem> adding;
    // The set sorts the rows and drops repeats: rows 4, 1, 4 add the fields of rows 1 and 4, in
    // that order.
    for (int row : std::set<int>(available.begin(), available.end())) {
        if (row >= 0 && row < static_cast<int>(offered.size())) adding.push_back(offered[row]);
    }
    std::vector<int> valid;
    for (int row : selected) {
        if (row >= 0 && row < static_cast<int>(selected_.size())) valid.push_back(row);
    }
    // With rows 3 and 1 selected, the new fields start at 1 and push the old row 1 behind them.
    const int at = valid.empty() ? static_cast<int>(selected_.size()) : *std::min_element(valid.begin(), valid.end());
    selected_.insert(selected_.begin() + at, adding.begin(), adding.end());
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(adding.size()); ++i) rows.push_back(at + i);
    return rows;
}

std::vector<int> FieldSelector::Delete(const std::vector<int>& selected) {
    const std::set<int> rows(selected.begin(), selected.end());
    // Highest row first, because each erase shifts the rows after it.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= 0 && *it < static_cast<int>(selected_.size())) selected_.erase(selected_.begin() + *it);
    }
    return {};
}

std::vector<int> FieldSelector::Move(const std::vector<int>& selected, bool down) {
    const int count = static_cast<int>(selected_.size());
    std::vector<char> marked(static_cast<std::size_t>(count), 0);
    for (int row : selected) {
        if (row >= 0 && row < count) marked[static_cast<std::size_t>(row)] = 1;
    }
    // A selected item moves past its unselected neighbour; one already at the edge stays.
    if (!down) {
        // Rising order lets a block move together: with B and C marked in A B C, B passes A, then
        // C passes A, giving B C A.
        for (int i = 1; i < count; ++i) {
            if (marked[i] && !marked[i - 1]) {
                std::swap(selected_[i], selected_[i - 1]);
                std::swap(marked[i], marked[i - 1]);
            }
        }
    } else {
        // Runs from the end for the same reason: A and B marked in A B C give C A B.
        for (int i = count - 2; i >= 0; --i) {
            if (marked[i] && !marked[i + 1]) {
                std::swap(selected_[i], selected_[i + 1]);
                std::swap(marked[i], marked[i + 1]);
            }
        }
    }
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) {
        if (marked[i]) rows.push_back(i);
    }
    return rows;
}

}  // namespace sv
