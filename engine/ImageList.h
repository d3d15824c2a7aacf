// The image-list step of a pass: lists every input source with the item lister and merges the
// files found since the last pass into the results document, each marked with the pass number
// (`pass`) and its last-write stamp (`modif`), then orders the `file` children by Input\Sort.
// A file already taken with the same path and stamp is not taken again; a file that changed
// is taken again as a new file; a file changed less than the list configuration's MinAge ago
// (monitoring runs) is left for a later pass. A file listed that cannot be opened is taken with
// the stamp the listing saw, so it is said once, not at every pass; so is a folder the listing
// could not read, while it stays so.
//
// What survives between passes is an ImageListState that the session keeps for as long as it
// works on one results document: the set of files taken, so a pass asks a hash set instead of
// the document, and the walk passes over an unchanged file before opening it. An empty pass
// adds nothing to the state or the document.
//
// Threads: the session's thread only; a state serves one session at a time.
#pragma once

#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "sessioncore/ProjectSettings.h"
#include "listing/ListingContext.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace sv {

class IImageInfo;
class IListOwner;
class InputClaims;
class RunState;

// The files a session has taken, by path and last-write stamp, bound to one results document.
class ImageListState {
public:
    // Makes the state that of the document: when it is not the document of the last call, the
    // set is rebuilt from the document's `file` elements (a session that starts on a document
    // it was given, or a step that replaced the document).
    void Bind(const XmlDoc& doc);

    // True when a file of this path and stamp was taken; never for an empty stamp (such a file
    // is taken at every pass), nor for a file taken while it could not be opened that opens now.
    bool Taken(const std::string& path, const std::string& modif) const;
    // Records a taken file; an empty stamp records nothing.
    void Take(const std::string& path, const std::string& modif);
    // Records a file taken while it could not be opened (said once): it is taken again when it
    // changes, or once it can be opened (its permissions mended), though its stamp is the same.
    void TakeUnopened(const std::string& path, const std::string& modif);
    // Forgets a taken file: the next listing takes it again though its stamp is the same (a file
    // kept for a problem of the pass that took it, KeptInputRetries).
    void Retake(const std::string& path, const std::string& modif);

    // The number of files recorded.
    std::size_t Count() const { return taken_.size(); }

    // Records a folder this pass could not read; true when it is to be said: the last pass read
    // it, or could not for another reason or while it had another stamp.
    bool NoteUnreadFolder(const std::string& path, const std::string& reason, const std::string& modif);
    // Ends a pass's listing: its unread folders are those the next pass compares with.
    void EndListing();
    // An entry said after the listing (NoteUnreadFolder's terms): the next listing does not say it
    // again while it stays as it is.
    void NoteSaidAfterListing(const std::string& path, const std::string& reason, const std::string& modif);

    // The sort order the document's `file` children were last put in (none before the first).
    std::optional<bool> sortedByPath;

private:
    static std::string Key(const std::string& path, const std::string& modif);

    std::weak_ptr<pugi::xml_document> doc_;
    std::unordered_set<std::string> taken_;
    std::unordered_set<std::string> unopened_;  // among taken_
    std::unordered_set<std::string> unreadBefore_, unreadNow_;  // folders, by path, reason and stamp
};

// The line of an entry that bears a name the list takes but is no file: "<path>: " + this + what
// it is ("a folder", "a link whose target does not exist", ...).
inline constexpr const char* kNotAFileText = "Skipped, not a file: ";

// What the step needs from its caller besides the sources and the document.
struct ImageListOptions {
    const InputSettings* input = nullptr;       // null: the input settings the session loaded
    const StopHook* stop = nullptr;             // asked between items; null: never stops
    IListOwner* owner = nullptr;                // told about every listed element; null: nobody
    std::shared_ptr<IImageInfo> image;          // null: an image object of the imaging component
    WallClock clock;                            // file ages (MinAge); null: the system clock
};

// The step. Raises error 1 "Input sources list is empty" (source "Sortivo") for no source.
// Raises the phase change "BUILDING IMAGE LIST", and an empty one at the end. A missing source
// is recorded as an exception "Source does not exists: <path>" (source "BuildImageList") and
// the others are listed; so is a folder the listing could not read, "<folder>: Folder cannot be
// opened: <reason>", once while it stays so; and so is an entry whose name the list takes but
// which is no file, "<path>: Skipped, not a file: <what it is>". A folder source with neither file types nor include mask sets the
// fatal error "No input image file types are specified", records it and returns null. Errors of
// the listing (BuildPageList) are raised to the caller, which makes them the fatal error.
// Returns doc.
XmlDoc BuildImageList(RunState& run, const std::vector<std::string>& sources, const XmlDoc& doc, ImageListState& state,
                      const ImageListOptions& options = {});

// Takes the files of the document's current pass for it (InputClaims::Take). A file another program
// holds, or that is gone, leaves the pass without a word: its element goes, and the state no
// longer holds it taken, so a later listing takes it when it is still there. A folder, pipe or
// device in a listed file's place leaves it too, said as the listing says such an entry, once.
void ClaimPassFiles(RunState& run, const XmlDoc& doc, InputClaims& claims, ImageListState& state);

// Lists one source with the list configuration of the current mode (page filter "1+" in the
// document and reporting modes and in a script test run) and returns the lister's list
// document. Raises error 1 "Page List Building Rules is empty" (source "Sortivo") for a blank
// configuration and every error of the lister. Files the state has taken are passed over
// without being opened (state may be null: every file is listed).
XmlDoc BuildPageList(RunState& run, const std::string& source, const ImageListOptions& options = {},
                     const ImageListState* state = nullptr);

// Merges the new files of the list into the results document: drops the files taken already
// (BuildFiles), then the `folder` elements left without a file, and appends a copy of every
// child of the list's `session` element to the document's `session` element. The merged files
// are recorded in the state.
void MergeFileList(const XmlDoc& doc, const XmlDoc& list, ImageListState& state);

// Removes the listed `file` element from its list when the state has taken a file of that path
// and `modif`; returns true when it was removed.
bool BuildFiles(pugi::xml_node file, const ImageListState& state);

// Puts the `file` children of the parent in ascending order of the lower-case `path` (byPath)
// or of `modif`, compared byte by byte; equal keys keep their order, other children their places.
void SortFileNodes(pugi::xml_node parent, bool byPath);

}  // namespace sv
