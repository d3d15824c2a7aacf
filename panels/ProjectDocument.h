// The project document and what the main window, the option-panel registry and the panels share
// about it: a document with root element Sortivo and one child Root, below it one element per
// settings group (Main, Input, Output, Doc, Barcode, Barcode1, Barcode2, Scripts, Reports,
// Sample) and the value elements; and its stored text, scrambled line by line with the project key.
// A ProjectContext belongs to the thread of the windows; nothing here may be shared between threads.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

inline constexpr const char* kProjectRootElement = "Sortivo";
// The element below the document element that every setting path is relative to.
inline constexpr const char* kProjectRootPath = "Root";

// A new, empty project document: the declaration (version 1.0, ISO-8859-1) and <Sortivo/>.
XmlDoc NewProjectDocument();

// The document's XML text scrambled line by line with the project key (ProjectScrambleKey). Every
// character beyond ASCII is written as a character reference first, so the scrambled lines hold no
// byte that could read back as a line break; the same document always gives the same text.
std::string EncodeProjectText(const XmlDoc& doc);

// The project document of a scrambled project text (EncodeProjectText's, or a file's): null when
// it does not unscramble to XML that parses.
XmlDoc DecodeProjectText(const std::string& scrambled);

// The project a results document keeps in its `project` element (the Base64 of the scrambled
// project text, as the session log writes it): null when there is none.
XmlDoc StoredProject(pugi::xml_node project);

// The project documents of the process and the flags that tell the panels how to behave.
struct ProjectContext {
    XmlDoc configDoc = NewProjectDocument();    // gConfigDoc: the current project document
    XmlDoc defaultsDoc = NewProjectDocument();  // gDefaultsDoc: the panels' design-time values
    bool loadingConfig = false;   // gLoadingConfig: a project is being applied; panels stand still
    bool autoRun = false;         // gAutoRun: a session starts without the user; panels skip AfterLoad
    bool configOnlyMode = false;  // gConfigOnlyMode (-uc): no Status panel, no keep-folders question
};

}  // namespace sv
