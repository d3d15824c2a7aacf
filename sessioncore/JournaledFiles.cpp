#include "sessioncore/JournaledFiles.h"

#include "foundation/ReplacingFile.h"
#include "foundation/UtilFileSystem.h"
#include "sessioncore/SessionJournal.h"

namespace sv {

namespace {

// Tells the journal how the write will leave the file right before its rename, and that it did
// not after all when the rename or the sync before it failed.
class RenameNote {
public:
    RenameNote(SessionJournal& journal, const std::string& path) : journal_(journal), path_(path) {}
    BeforeRename Before() {
        return [this](const std::string& temp) {
            journal_.AfterWrite(path_, temp, 0);
            told_ = true;
        };
    }
    int After(int error) {
        if (error != 0 && told_) journal_.LastStepFailed(path_);
        return error;
    }

private:
    SessionJournal& journal_;
    const std::string& path_;
    bool told_ = false;
};

}  // namespace

int WriteJournaledFile(SessionJournal* journal, const std::string& path, std::string_view bytes) {
    CreateFolderPath(GetParentFolderName(path), false);
    if (!journal) return ReplaceFileContent(path, bytes);
    journal->BeforeWrite(path, true);
    RenameNote note(*journal, path);
    return note.After(ReplaceFileContent(path, bytes, note.Before()));
}

int CopyJournaledFile(SessionJournal* journal, const std::string& path, const std::string& source, std::string* why) {
    CreateFolderPath(GetParentFolderName(path), false);
    if (!journal) return ReplaceFileWithCopy(path, source, why);
    journal->BeforeWrite(path, true);
    RenameNote note(*journal, path);
    return note.After(ReplaceFileWithCopy(path, source, why, -1, note.Before()));
}

}  // namespace sv
