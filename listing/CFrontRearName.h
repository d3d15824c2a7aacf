// Front and rear pairing rules of the check grouping: name rules ("front:rear", the rear's file
// name is the front's with the front text replaced) and the page rules "1/2" and "odd/even"
// (pages of one file). Tells whether two images, or two folders, belong together.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sv {

// The pages of one folder in listing order: each image's path as written and its element.
using PageEntries = std::vector<std::pair<std::string, pugi::xml_node>>;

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

    // The name-rule test: same folder, and the rear's name is the front's after one rule. Folder
    // names on this system differ by letter case, so folders compare exactly; the rules compare
    // file names without regard to case.
    bool IsMatch(const std::string& frontPath, const std::string& rearPath) const;
    // The same with the front already split into its folder (as written) and its name (lower case).
    bool IsMatchDF(const std::string& dirF, const std::string& fileF, const std::string& rearPath) const;

    // The rear of the nFront-th (1-based) page: the element of the first other page that passes
    // the name or the page rules; empty when none. Page rules pair pages of one file (exact path).
    pugi::xml_node FindRearCol(std::int32_t nFront, const PageEntries& oCol) const;

    // The rear of element nFront (1-based) among images, by their `path` attributes; name rules
    // here replace in the whole path, so they can pair across folders.
    pugi::xml_node FindRear(std::int32_t nFront, const std::vector<pugi::xml_node>& images) const;

    // A page reference split into its prefix (up to and including the last "?", empty without
    // one) and the number after the first "=" that follows it (0 when missing or not a number).
    // File and folder names here may hold "?" and "=", the page part never holds "/".
    static void SplitPageRef(const std::string& path, std::string& prefix, std::int32_t& page);

private:
    bool PageRulesOn() const { return bPages12 || bOddEven; }
    bool PagesPair(const std::string& frontPrefix, std::int32_t a, const std::string& rearPath) const;
};

// A path split at its last "/" into the folder and the last part (page reference included).
// The page part holds no "/".
void SplitFolderAndName(const std::string& path, std::string& folder, std::string& name);

// Every occurrence of find in text replaced by with, left to right; an empty find changes nothing.
std::string ReplaceAllText(const std::string& text, const std::string& find, const std::string& with);

}  // namespace sv
