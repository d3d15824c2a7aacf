/*
 * Walks the page records of a session and keeps, for each file, the pages it holds so far; a
 * record numbered 1 moves those to the overwritten set. PagesInDocuments runs this first and then
 * collects the sources of the other records.
 */
#include "sessioncore/OverwrittenPages.h"

#include "foundation/PageReference.h"

#include <map>
#include <string>
#include <vector>

namespace sv {

std::set<pugi::xml_node> OverwrittenPages(pugi::xml_node session) {
    std::set<pugi::xml_node> overwritten;
    std::map<std::string, std::vector<pugi::xml_node>> pagesInFile;
    for (const pugi::xpath_node& found : session.select_nodes(".//document/page | .//docExcept/pageExcept")) {
        const std::string path = found.node().attribute("path").value();
        std::vector<pugi::xml_node>& pages = pagesInFile[StripPageQuery(path)];
        // Records image=1, image=2 and image=1 of one file, met in that order, leave the first two
        // overwritten and the third held.
        if (GetPageNumber(path) == 1) {
            overwritten.insert(pages.begin(), pages.end());
            pages.clear();
        }
        pages.push_back(found.node());
    }
    return overwritten;
}

std::set<std::string> PagesInDocuments(pugi::xml_node session) {
    const std::set<pugi::xml_node> overwritten = OverwrittenPages(session);
    std::set<std::string> pages;
    for (const pugi::xpath_node& page : session.select_nodes(".//document/page | .//docExcept/pageExcept")) {
        if (overwritten.count(page.node()) == 0) pages.insert(page.node().attribute("source").value());
    }
    return pages;
}

}  // namespace sv
