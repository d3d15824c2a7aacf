// The item lister: turns one input source (a folder or a file) and a list configuration
// (`VxItemsListConfig`) into the input list document `VxImageList`, optionally grouping the
// listed pages into front/rear checks. Every listed element is reported to the list owner; a
// build ends within an item once the owner or the caller's stop hook asks.
// Threads: a lister serves one thread at a time; listers on different threads share nothing
// (each has its own ListingContext and image object).
#pragma once

#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "listing/CFrontRearName.h"
#include "listing/IListOwner.h"
#include "listing/ListingContext.h"

#include <memory>
#include <string>

namespace sv {

class PathNodes;

// The grouping that pairs listed pages into checks.
inline constexpr int kGroupChecks = 3;

class VxItems {
public:
    // Lists with the given image object, or with one of the imaging component.
    explicit VxItems(std::shared_ptr<IImageInfo> image = nullptr);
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

    // The list owner (not owned; nullptr for none).
    IListOwner* Callback() const { return context_.Owner(); }
    void SetCallback(IListOwner* owner) { context_.SetOwner(owner); }

    // Lists one source; ItemGrouping 3 groups checks. flags and listName have no effect. The
    // stop hook is asked between items; a stopped build, like one the owner stopped, is marked
    // status="AbortedByUser". Returns the XML text of the result document.
    std::string BuildList(const std::string& source, int ItemGrouping, int flags, const std::string& listName,
                          const StopHook& stop = NeverStop());

    // The build log of the last build.
    std::string Log() const;

    // The node tree (nullptr before ConfigureFromXml), the pairing rules and the listing state.
    PathNodes* Tree() const { return tree_.get(); }
    const CFrontRearName& Rules() const { return rules_; }
    ListingContext& Context() { return context_; }

private:
    std::string BuildListFrom(const std::string& source, int ItemGrouping, int flags, const std::string& listName,
                              const std::string& item);
    void AddSpecLine(const std::string& key, const std::string& value);

    ListingContext context_;
    std::unique_ptr<PathNodes> tree_;
    CFrontRearName rules_;
};

// The check document of a raw list: ICL items (when item is empty) and pairs of images by the
// rules, each in a `check` element below a copy of its front's file. With an item, only pairs
// whose front or rear path begins with it stay.
// Each check is reported to the context's owner; the grouping ends once the context is aborted.
XmlDoc BuildCheckList(const XmlDoc& raw, const std::string& item, const CFrontRearName& rules,
                      ListingContext& context);

// The current local date and time as the platform's general date text.
std::string NowDateTimeText();

}  // namespace sv
