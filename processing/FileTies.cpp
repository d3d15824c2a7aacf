/*
 * Groups files with a union-find over their positions in the walk's order. Each file starts in a
 * set of its own, and Tie merges sets. TiedToUnread picks the read files whose set holds an unread
 * one, so it gives the full answer only after the last Tie.
 */
#include "processing/FileTies.h"

#include <set>

namespace sv {

FileTies::FileTies(const std::vector<std::pair<pugi::xml_node, bool>>& filesInOrder) {
    for (const auto& [file, read] : filesInOrder) {
        at_.emplace(file, files_.size());
        parent_.push_back(files_.size());
        files_.push_back(file);
        read_.push_back(read);
    }
}

// Halves the path as it climbs, which changes parent_ but no set, hence the mutable field.
std::size_t FileTies::Root(std::size_t at) const {
    while (parent_[at] != at) at = parent_[at] = parent_[parent_[at]];
    return at;
}

void FileTies::Join(std::size_t a, std::size_t b) { parent_[Root(a)] = Root(b); }

void FileTies::Tie(pugi::xml_node file, pugi::xml_node from) {
    const auto to = at_.find(file), begun = at_.find(from);
    if (to == at_.end() || begun == at_.end() || to->second == begun->second) return;
    const std::size_t first = std::min(to->second, begun->second), last = std::max(to->second, begun->second);
    for (std::size_t between = first; between <= last; ++between) {
        // With files 0 to 4 and only 3 unread, tying 4 to 1 joins 1, 3 and 4, while 2 stays apart.
        if (between == first || between == last || !read_[between]) Join(between, first);
    }
}

std::vector<pugi::xml_node> FileTies::TiedToUnread() const {
    std::set<std::size_t> unread;
    for (std::size_t at = 0; at < files_.size(); ++at) {
        if (!read_[at]) unread.insert(Root(at));
    }
    std::vector<pugi::xml_node> tied;
    for (std::size_t at = 0; at < files_.size(); ++at) {
        if (read_[at] && unread.count(Root(at)) != 0) tied.push_back(files_[at]);
    }
    return tied;
}

}  // namespace sv
