// The pages of written documents that their file no longer holds. A document records each page
// it wrote as a `page` element (an exception document as a `pageExcept` element) whose `path` is
// the file and the page's number in it ("/out/A.tif?image=3"). A page recorded as page 1 of a file
// began that file anew (a document written again under "If file exists: overwrite"), so the
// pages that earlier records put into that file are gone from it.
//
// Threads: any; the document is only read.
#pragma once

#include <pugixml.hpp>

#include <set>
#include <string>

namespace sv {

// The `page` and `pageExcept` elements below the node (a session element) that a later record of
// page 1 of their file replaced, in the node's document order.
std::set<pugi::xml_node> OverwrittenPages(pugi::xml_node session);

// The input pages (their `source`) that the written output and exception documents below the node
// hold, but for those a later document overwrote.
std::set<std::string> PagesInDocuments(pugi::xml_node session);

}  // namespace sv
