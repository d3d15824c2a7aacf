#include "tests/support/FakeListOwner.h"

namespace sv::test {

bool FakeListOwner::ItemListCallback(pugi::xml_node& element) {
    const std::string path = element.attribute("path").value();
    seen.push_back(std::string(element.name()) + " " + path);
    if (stopAfter > 0 && static_cast<int>(seen.size()) >= stopAfter) return true;
    return !stopAtPathEnd.empty() && path.size() >= stopAtPathEnd.size() &&
           path.compare(path.size() - stopAtPathEnd.size(), stopAtPathEnd.size(), stopAtPathEnd) == 0;
}

}  // namespace sv::test
