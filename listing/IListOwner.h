// The object told about every element the listing adds (folders, files, pages, checks): the
// main window implements it and passes the element on to the Status panel. Its answer true asks
// the listing to stop.
#pragma once

#include <pugixml.hpp>

namespace sv {

class IListOwner {
public:
    virtual ~IListOwner() = default;
    // The element may be replaced by the owner. True stops the listing.
    virtual bool ItemListCallback(pugi::xml_node& element) = 0;
};

}  // namespace sv
