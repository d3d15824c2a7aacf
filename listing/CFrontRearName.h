// Front and rear pairing rules of the check grouping: name rules ("front:rear", the rear's file
// name is the front's with the front text replaced) and the page rules "1/2" and "odd/even"
// (pages of one file). Tells whether two images, or two folders, belong together.
#pragma once

#include "foundation/clsDictionary.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

class CFrontRearName {
public:
    // Front texts of the name rules, lower case, and the rear text of each.
    std::vector<std::string> cFronts;
    std::vector<std::string> cRears;
    bool bPages12 = false;
    bool bOddEven = false;

    // No rules.
    void Init();

    // Adds the rules of a text of rules separated by "|"; malformed rules are ignored.
    void AddRule(const std::string& sRule);

    // The name-rule test: same folder, and the rear's name is the front's after one rule.
    bool IsMatch(const std::string& frontPath, const std::string& rearPath) const;
    // The same with the front already split into its folder and its name, both lower case.
    bool IsMatchDF(const std::string& dirF, const std::string& fileF, const std::string& rearPath) const;

    // The rear of the nFront-th (1-based) entry of a dictionary of lower-case page paths to image
    // elements: the value of the first other entry that passes the name or page rules; empty when none.
    pugi::xml_node FindRearCol(std::int32_t nFront, const clsDictionary& oCol) const;

    // The rear of element nFront (1-based) among images, by their `path` attributes; name rules
    // here replace in the whole path, so they can pair across folders.
    pugi::xml_node FindRear(std::int32_t nFront, const std::vector<pugi::xml_node>& images) const;

    // A page reference split into its prefix (up to and including the first "?", empty without
    // one) and the number after its first "=" (0 when missing or not a number).
    static void SplitPageRef(const std::string& path, std::string& prefix, std::int32_t& page);

private:
    bool PageRulesOn() const { return bPages12 || bOddEven; }
    bool PagesPair(const std::string& frontPrefix, std::int32_t a, const std::string& rearPath) const;
};

// A path split at its last "/" into the folder and the last part (page reference included).
void SplitFolderAndName(const std::string& path, std::string& folder, std::string& name);

// Every occurrence of find in text replaced by with, left to right; an empty find changes nothing.
std::string ReplaceAllText(const std::string& text, const std::string& find, const std::string& with);

}  // namespace sv
