// Reflection over the type information of automation objects: enumeration member names for
// values (exact or as flag sets), the enumeration a property returns, and writing an object's
// settable properties into an XML element with a text that fingerprints its configuration.
#pragma once

#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "platform/automation/TypeInfo.h"
#include "platform/automation/Variant.h"

namespace sv::automation {

// The member of the enumeration called name (any letter case) whose value equals value (the
// last such member when several share it), or with flags the blank-separated names of all
// members sharing a bit with value. Empty when nothing matches.
std::string GetTypeLibEnumNames(const TypeLibInfo& typeLib, const std::string& name, std::int32_t value,
                                bool flags);

// The same in the type library of the object's interface; an error when the object has no
// type library (or is no object).
std::string GetEnumNamesForValue(const Variant& obj, const std::string& name, std::int32_t value, bool flags);

// The return type name of the object's readable property (any letter case); empty when it
// has none.
std::string GetPropertyEnumType(const Variant& obj, const std::string& property);

// The member name(s) for a value of an enumerated property; property is a property name of
// the object or "$" followed by an enumeration name. value is read as Long, flags as Boolean.
std::string GetPropertyValueNames(const Variant& obj, const std::string& property, const Variant& value,
                                  const Variant& flags = Variant(false));

// Writes the object's class name ("type") and interface identifier ("GUID") onto node and one
// "property" child (attribute "name", text the value) per readable and writable plain
// property, plus a read-only "Version"; returns the identifier followed by all values written.
// A property whose read fails is left out.
std::string ObjectPropertiesToXml(const Variant& obj, pugi::xml_node node);

}  // namespace sv::automation
