// The stored sessions: the results files of the sessions folder (names ending ".svr.xml" in any
// letter case), the newest one that loads as a results document, and the files a session
// produced as its results document records them (output documents, reports, exception
// documents). Free functions over the file system; any thread, a document used by one at a time.
#pragma once

#include "sessioncore/DataFolders.h"
#include "sessioncore/EngineServices.h"
#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

inline constexpr std::string_view kResultsFileEnding = ".svr.xml";

// Output kinds of GetSessionOutputFiles; 0 selects all three.
inline constexpr std::int16_t kOutputDocuments = 4;   // `document` elements
inline constexpr std::int16_t kOutputReports = 2;     // `report` elements
inline constexpr std::int16_t kOutputExceptionDocs = 1;  // `docExcept` elements

// True when the name ends with ".svr.xml", compared without regard to case.
bool IsResultsFileName(std::string_view name);

// The full paths of the results files of the folder in name order (which is session-id order),
// or newest first; empty when the folder does not exist. Contents are not looked at.
std::vector<std::string> ListResultFiles(bool newestFirst, const std::string& folder = GetSessionsFolder());

// The newest results file of the folder whose root element is `SortivoResults`; "" when the folder
// does not exist or none fits. A file that does not load is passed over for the next older one,
// its load error added to *skipped when given.
std::string FindLastResultsFile(const std::string& folder = GetSessionsFolder(),
                                std::vector<SvError>* skipped = nullptr);

// The `path` of every `document`, then `report`, then `docExcept` element of the document that
// the mask selects, each kind in document order. With existingOnly only paths where a file
// exists; otherwise every path, empty and repeated ones included. Empty for a null document.
std::vector<std::string> GetSessionOutputFiles(const XmlDoc& doc, std::int16_t mask, bool existingOnly);

// The stored-session service of the engine core (the shell connects it): the newest results file
// of the sessions folder; the files passed over on the last call are kept in skipped.
class ResultFileServices final : public IReportServices {
public:
    std::string FindLastResultsFile() override;
    std::vector<SvError> skipped;
};

}  // namespace sv
