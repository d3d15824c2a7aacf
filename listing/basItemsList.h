// What the walkers share with the item lister: the list owner and the stop flag, the progress
// call, and the queries of the image object's information commands with the reading of numbers
// from their XML answers. During a listing each distinct question is asked of the image object
// once (ListingInfoScope), so a file is not opened again for a fact already known.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "listing/IListOwner.h"

#include <cstdint>
#include <string>

namespace sv {

// The object told about listed elements (not owned); nullptr for none.
IListOwner*& gListOwner();
// Set when the owner asked the listing to stop; cleared by the lister at each build.
bool& gListAborted();

// Tells the owner about the element; gListAborted becomes the answer OR its old value, which is
// returned. Without an owner: false, and gListAborted is left as it is.
bool NotifyItemListCallback(pugi::xml_node& element);

// The number at the XPath below the root element of an XML text: 0 for an empty text, no such
// node, no number or "0". A text that does not parse leaves a "Parse Error" line in the build log.
std::int32_t GetXmlNumber(const std::string& text, const std::string& xpath);

// A document holding a copy of the XML text's root element; nullptr for an empty text or any failure.
XmlDoc LoadXmlElementClone(const std::string& text);

// The answer of the listing image object to a command ("" without an image object).
std::string RunInfoCommand(const std::string& command);
// LoadXmlElementClone of that answer.
XmlDoc QuerySdkInfoXml(const std::string& command);

// While one of these lives, answers are remembered by command text; nested scopes share them.
class ListingInfoScope {
public:
    ListingInfoScope();
    ~ListingInfoScope();
    ListingInfoScope(const ListingInfoScope&) = delete;
    ListingInfoScope& operator=(const ListingInfoScope&) = delete;

private:
    bool owner_;
};

}  // namespace sv
