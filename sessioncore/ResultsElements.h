// The reading records of the session results document: a `Results` element per run of one
// reader on one copy of a page (the `Barcode` elements below it: engine/BarcodeElement.h) and a
// `TestDefinition` per distinct reader configuration (its id is what `Results` elements point
// at), written at the run state's reading cursor; and two small helpers.
//
// Threads: the user-interface thread only; one page is read at a time.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "platform/automation/Variant.h"

#include <cstdint>
#include <string>

namespace sv {

class RunState;

// ---- Elements ----

// Appends a new `Results` element to the image element with `type`, `time` (now, in the
// general date form) and `id` (gCurrentTestId, left out when empty), and makes it current.
pugi::xml_node AddResultsNode(RunState& runState, pugi::xml_node imageElement, const std::string& type);

// The `TestDefinition` of a reader object: its class, interface id and properties
// (ObjectPropertiesToXml), then the children of options moved in (options may be empty),
// with `id` the MD5 of the property text and the options' texts. The definition is appended
// to the session element unless one with that id is there already; then, with remove set,
// the `Results` elements carrying the id are removed so those pages are read again.
// Returns the id; on any failure an exception record (source "PrepareTestFromObject") is
// added to the session element and "" is returned.
std::string PrepareTestFromObject(RunState& runState, const automation::Variant& reader, pugi::xml_node sessionElement, bool remove,
                                  pugi::xml_node options);

// Removes every `Results` element of the node's document whose `id` is the id.
void RemoveResultsById(pugi::xml_node node, const std::string& id);

// Removes the node's `TestDefinition` children of the given `type`, each with the `Results`
// elements that carry its id.
void PurgeTestDefinitions(pugi::xml_node node, const std::string& type);

// ---- Helpers ----

// The value without leading and trailing blanks (code 32 only; tabs stay).
std::string TrimSpaces(const std::string& value);

// Removes every item of the collection.
template <class Collection>
void ClearCollection(Collection& collection) {
    collection.clear();
}

}  // namespace sv
