// Which input files of a pass the walk of the documents phase ties together: a document, or a
// folder a Folder ID page named, going on from one file into a later one; a file that comes after
// one whose reading was stopped, whose pages would go before that file's. A stopped pass leaves
// to the next run every file whose reading was stopped, and with them every read file tied to
// one of them, directly or through others: a file the walk would have passed between two tied
// files ties them to itself too. Then the next run walks those files as one uninterrupted run
// would have walked them. A plain value over handles into the results document; one thread.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace sv {

class FileTies {
public:
    // The files in the walk's order, each with whether it was read whole.
    explicit FileTies(const std::vector<std::pair<pugi::xml_node, bool>>& filesInOrder);

    // `file` goes on with what the earlier file `from` began.
    void Tie(pugi::xml_node file, pugi::xml_node from);

    // The read files tied to a file that was not read whole.
    std::vector<pugi::xml_node> TiedToUnread() const;

private:
    std::size_t Root(std::size_t at) const;
    void Join(std::size_t a, std::size_t b);

    std::vector<pugi::xml_node> files_;
    std::vector<bool> read_;
    std::map<pugi::xml_node, std::size_t> at_;
    mutable std::vector<std::size_t> parent_;
};

}  // namespace sv
