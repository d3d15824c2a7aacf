// Files that a step of a pass's plan writes whole (report outputs, session logs, barcode value
// files, input files copied as documents), written through a temporary file renamed over the file
// (foundation's ReplacingFile) and told to the session journal as the document writers tell it:
// before anything is written, and right before the rename how the write leaves the file. A repair
// then tells a write that took effect from one that did not, whatever another program wrote into
// the file after the pass ended. Without a journal, plain replacing writes.
#pragma once

#include <string>
#include <string_view>

namespace sv {

class SessionJournal;

// Writes the bytes as the file's whole content, its folders made first: 0 on success, else the
// errno of the failure (the file then as it was). Raises when a folder cannot be made or the
// journal cannot take the record.
int WriteJournaledFile(SessionJournal* journal, const std::string& path, std::string_view bytes);

// Writes a copy of the file `source` as the file's whole content, as above; `why` (when given)
// gets the sentence that names the file and the cause of a failure.
int CopyJournaledFile(SessionJournal* journal, const std::string& path, const std::string& source,
                      std::string* why = nullptr);

}  // namespace sv
