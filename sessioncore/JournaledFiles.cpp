#include "sessioncore/JournaledFiles.h"

#include "foundation/ReplacingFile.h"
#include "foundation/UtilFileSystem.h"
#include "sessioncore/SessionJournal.h"

namespace sv {

int WriteJournaledFile(SessionJournal* journal, const std::string& path, std::string_view bytes) {
    CreateFolderPath(GetParentFolderName(path), false);
    if (!journal) return ReplaceFileContent(path, bytes);
    journal->BeforeWrite(path, true);
    return ReplaceFileContent(path, bytes, [&](const std::string& temp) { journal->AfterWrite(path, temp, 0); });
}

int CopyJournaledFile(SessionJournal* journal, const std::string& path, const std::string& source, std::string* why) {
    CreateFolderPath(GetParentFolderName(path), false);
    if (!journal) return ReplaceFileWithCopy(path, source, why);
    journal->BeforeWrite(path, true);
    return ReplaceFileWithCopy(path, source, why, -1,
                               [&](const std::string& temp) { journal->AfterWrite(path, temp, 0); });
}

}  // namespace sv
