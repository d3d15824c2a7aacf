// The script-set optimiser: after a script test run, in which every page of a sample was read
// plainly and with every recognition-enhancement script, it picks a small set of scripts that
// together read the pages the plain read missed, preferring fast scripts.
// Works on the documents and lists it is given; one thread at a time per document.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// One script of a script folder with the optimiser's tallies.
struct ScriptTally {
    std::string shortName;     // the file name with its extension ("Crop.cbs")
    bool bSelected = false;    // chosen
    std::int32_t rsltCount = 0;
    double timeAccum = 0.0;    // milliseconds
};

// The scripts of a folder (the scripts folder when empty): its "*.cbs" files in name order.
std::vector<ScriptTally> LoadScripts(const std::string& folder);

// The first script of the list with that short name (exact comparison); nullptr when none.
ScriptTally* FindScriptByShortName(std::vector<ScriptTally>& scripts, const std::string& name);

// The chosen scripts of the folder's list, in list order, for the results document of a script
// test run. The document loses pages on the way: give it one that is not used afterwards.
std::vector<ScriptTally> OptimizeScripts(const XmlDoc& results, const std::string& folder);

// The same over a script list the caller made.
std::vector<ScriptTally> OptimizeScripts(const XmlDoc& results, std::vector<ScriptTally> scripts);

}  // namespace sv
