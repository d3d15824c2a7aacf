// The item lister: turns one input source (a folder or a file) and a list configuration
// (`VxItemsListConfig`) into the input list document `VxImageList`, optionally grouping the
// listed pages into front/rear checks. Every listed element is reported to the list owner.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "listing/CFrontRearName.h"
#include "listing/IListOwner.h"

#include <memory>
#include <string>

namespace sv {

class PathNodes;

// The grouping that pairs listed pages into checks.
inline constexpr int kGroupChecks = 3;

class VxItems {
public:
    // Makes the listing image object when there is none yet.
    VxItems();
    ~VxItems();
    VxItems(const VxItems&) = delete;
    VxItems& operator=(const VxItems&) = delete;

    // The list of the last build, and its result (the check document, or docRaw itself).
    XmlDoc docRaw;
    XmlDoc docGroup;

    // Reads the configuration (XML text or a file); a blank text changes nothing. Raises the
    // OpenXml errors, 13 for an InfoFlags attribute that is no truth value, 6 for a level count
    // outside 32 bits. Each call replaces the tree, its specification and the pairing rules.
    void ConfigureFromXml(const std::string& XMLString);

    // The list owner, shared by all listers.
    IListOwner* Callback() const;
    void SetCallback(IListOwner* owner);

    // Lists one source; ItemGrouping 3 groups checks. flags and listName have no effect.
    // Returns the XML text of the result document.
    std::string BuildList(const std::string& source, int ItemGrouping, int flags, const std::string& listName);

    // The build log of the last build.
    std::string Log() const;

    // The node tree (nullptr before ConfigureFromXml) and the pairing rules.
    PathNodes* Tree() const { return tree_.get(); }
    const CFrontRearName& Rules() const { return rules_; }

private:
    std::string BuildListFrom(const std::string& source, int ItemGrouping, int flags, const std::string& listName,
                              const std::string& item);
    void AddSpecLine(const std::string& key, const std::string& value);

    std::unique_ptr<PathNodes> tree_;
    CFrontRearName rules_;
};

// The check document of a raw list: ICL items (when item is empty) and pairs of images by the
// rules, each in a `check` element below a copy of its front's file. With an item, only pairs
// whose front or rear path begins with it stay.
XmlDoc BuildCheckList(const XmlDoc& raw, const std::string& item, const CFrontRearName& rules);

// The current local date and time as the platform's general date text.
std::string NowDateTimeText();

}  // namespace sv
