// A list owner for tests: records every element the listing reports and asks it to stop
// after a number of elements or at a chosen path.
#pragma once

#include "listing/IListOwner.h"

#include <string>
#include <vector>

namespace sv::test {

class FakeListOwner final : public IListOwner {
public:
    bool ItemListCallback(pugi::xml_node& element) override;

    // "name path" of every element reported.
    std::vector<std::string> seen;
    // Answer true once this many elements were reported (0: never).
    int stopAfter = 0;
    // Answer true when an element's path ends with this text.
    std::string stopAtPathEnd;
};

}  // namespace sv::test
