/*
 * Lists each source, stamps and marks the files found, and copies the new ones into the results
 * document. ImageListState links the steps: the gate asks it during the walk, the merge asks it
 * again and records what went in, and the next pass starts from that record. It must be bound to
 * the document before a listing asks it. Unread folders are compared from pass to pass in two
 * sets, swapped once all sources are listed. Claiming comes after the merge and undoes it for
 * files that could not be claimed.
 */
#include "engine/ImageList.h"

#include "engine/InputClaims.h"
#include "engine/SkippedInputs.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/InputFileProblems.h"
#include "sessioncore/LastingProblems.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/FileTimeStamp.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "listing/FolderEntries.h"
#include "listing/IFileGate.h"
#include "listing/VxItems.h"
#include "processing/InputListConfig.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

namespace sv {

namespace {

constexpr const char* kFileElement = "file";
constexpr const char* kFolderElement = "folder";
const InputSettings& InputOf(const RunState& run, const ImageListOptions& options) {
    return options.input ? *options.input : run.Project().input;
}

// What is said of a source that is neither a folder nor a file: gone, or behind a folder the
// user may not search, which is said with the system's reason.
std::string SourceNotFoundText(const std::string& path, const std::string& source) {
    struct stat st {};
    // A pipe or a device passes stat although it is neither folder nor file, and gets the same
    // text as a path that is gone. ENOTDIR means that a part of the path before its end is no
    // folder. Other errors, such as EACCES, are told with their reason on the next line.
    if (::stat(path.c_str(), &st) == 0 || errno == ENOENT || errno == ENOTDIR) return "Source does not exists: " + source;
    return "Source cannot be opened: " + source + ": " + std::strerror(errno);
}

// Passes over the files the session has taken, before they are opened, and remembers the last
// write of every file it lets in: that is the time the listing saw, so a file written again
// while it was listed counts as changed at the next pass.
class TakenFilesGate final : public IFileGate {
public:
    explicit TakenFilesGate(const ImageListState* state) : state_(state) {}

    bool TakeFile(const ListedFile& file) override {
        // The time is formatted before the question because the state's keys hold stamps as text,
        // not nanoseconds. Without a state every file is let in.
        if (state_ && state_->Taken(file.path, FormatFileTimeStamp(file.modifiedNs))) return false;
        listedNs_[file.path] = file.modifiedNs;
        return true;
    }

    // The stamp of the file's last write as the listing saw it; "" when the gate did not see it.
    std::string ListedStamp(const std::string& path) const {
        const auto it = listedNs_.find(path);
        return it == listedNs_.end() ? std::string() : FormatFileTimeStamp(it->second);
    }

private:
    // Not owned and may be null; the state has to outlive the gate.
    const ImageListState* state_;
    std::unordered_map<std::string, std::int64_t> listedNs_;
};

// The list of one source; the folders it could not read go to unread, the entries it took by name
// that are no files to notFiles, when given.
XmlDoc ListSource(RunState& run, const std::string& source, const ImageListOptions& options, IFileGate& gate,
                  std::vector<UnreadFolder>* unread = nullptr, std::vector<NotAFile>* notFiles = nullptr) {
    // Reporting mode is asked first below, so its page filter wins when another of these modes is
    // on too. Outside the three modes the filter is empty.
    const bool filtered = run.IsReportingMode() || run.IsDocumentMode() || run.gScriptTestMode();
    const std::string filter = filtered ? (run.IsReportingMode() ? GetReportPageFilter() : GetDocumentPageFilter()) : "";
    const std::string config = BuildItemsListConfig(filter, InputOf(run, options), run.gContinuousRun());
    if (IsBlank(config)) RaiseError(1, exsrc::kSortivo, "Page List Building Rules is empty");

    VxItems lister(options.image);
    lister.ConfigureFromXml(config);
    lister.SetCallback(options.owner);
    lister.Context().SetFileGate(&gate);
    if (options.clock) lister.Context().SetClock(options.clock);
    // The gate, the callback and the clock have to be in place before this call, which does the
    // walk; the unread folders and the entries that are no files are fetched from the context
    // after it.
    lister.BuildList(source, 1, 0, "", options.stop ? *options.stop : NeverStop());
    if (unread) *unread = lister.Context().UnreadFolders();
    if (notFiles) *notFiles = lister.Context().NotFiles();
    return lister.docGroup;
}

// Every element of that name below the node, in document order.
std::vector<pugi::xml_node> Descendants(pugi::xml_node node, const char* name) {
    // The matches are gathered before any is handled, so callers may remove or move the elements
    // while they go through the result. The walk starts below the node: the node itself is not
    // among the matches even when it bears the name.
    std::vector<pugi::xml_node> found;
    struct Walker final : pugi::xml_tree_walker {
        const char* name;
        std::vector<pugi::xml_node>& found;
        Walker(const char* n, std::vector<pugi::xml_node>& f) : name(n), found(f) {}
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0) found.push_back(node);
            return true;
        }
    } walker(name, found);
    node.traverse(walker);
    return found;
}

// Removes the `folder` elements below the node that hold no `file`; true when a file is below it.
bool PruneEmptyFolders(pugi::xml_node node) {
    bool hasFile = false;
    for (pugi::xml_node child = node.first_child(); child;) {
        // Fetched before the child may be removed, since a removed node no longer leads to its
        // sibling.
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element) {
            if (std::strcmp(child.name(), kFileElement) == 0) {
                hasFile = true;
            } else if (PruneEmptyFolders(child)) {
                hasFile = true;
            } else if (std::strcmp(child.name(), kFolderElement) == 0) {
                node.remove_child(child);
            }
        }
        child = next;
    }
    return hasFile;
}

// Changes the list as well as the document: files already taken and folders left empty are removed
// from the list before the rest is copied. Returns the copies, which are nodes of the document, so
// that the caller can sort just these.
std::vector<pugi::xml_node> MergeNewFiles(const XmlDoc& doc, const XmlDoc& list, ImageListState& state) {
    std::vector<pugi::xml_node> appended;
    if (!doc || !list) return appended;
    const pugi::xml_node listRoot = list->document_element();
    // Taken files go first, because a folder may become empty only through their removal and would
    // otherwise be copied without a file.
    for (const pugi::xml_node file : Descendants(listRoot, kFileElement)) BuildFiles(file, state);
    PruneEmptyFolders(listRoot);

    const pugi::xml_node listSession = listRoot.child(kSessionElement);
    if (!listSession) return appended;
    pugi::xml_node session = GetSessionNode(doc);
    for (const pugi::xml_node child : listSession.children()) {
        // A copy is needed because the nodes belong to the list document and end with it.
        const pugi::xml_node copy = session.append_copy(child);
        appended.push_back(copy);
        // Descendants leaves out the node it starts from, so a file directly under the session is
        // recorded here and files inside a folder by the loop below.
        if (std::strcmp(copy.name(), kFileElement) == 0) {
            state.Take(GetAttribute(copy, "path"), GetAttribute(copy, "modif"));
        }
        for (const pugi::xml_node file : Descendants(copy, kFileElement)) {
            state.Take(GetAttribute(file, "path"), GetAttribute(file, "modif"));
        }
    }
    return appended;
}

// Orders the files: everywhere when the order changed or the document is new to the state,
// otherwise only where this pass added files (the other elements are in order already).
void SortMerged(const XmlDoc& doc, const std::vector<pugi::xml_node>& appended, bool byPath,
                ImageListState& state) {
    const pugi::xml_node session = GetSessionNode(doc);
    // An empty sortedByPath differs from both true and false, so the first sort after a rebuild by
    // Bind covers the whole document.
    if (state.sortedByPath != byPath) {
        for (const pugi::xml_node folder : Descendants(session, kFolderElement)) SortFileNodes(folder, byPath);
        SortFileNodes(session, byPath);
        state.sortedByPath = byPath;
        return;
    }
    bool sessionFiles = false;
    for (const pugi::xml_node node : appended) {
        // A merged folder is appended as a new element, not joined to an earlier one, so only it
        // and the folders below it need sorting.
        if (std::strcmp(node.name(), kFolderElement) == 0) {
            SortFileNodes(node, byPath);
            for (const pugi::xml_node folder : Descendants(node, kFolderElement)) SortFileNodes(folder, byPath);
        } else if (std::strcmp(node.name(), kFileElement) == 0) {
            // Only noted here: one sort of the session after the loop serves however many files
            // were added directly under it.
            sessionFiles = true;
        }
    }
    if (sessionFiles) SortFileNodes(session, byPath);
}

}  // namespace

// ---- ImageListState

std::string ImageListState::Key(const std::string& path, const std::string& modif) {
    std::string key;
    key.reserve(path.size() + 1 + modif.size());
    key += path;
    // Keeps the two parts apart: without it path "/a1" with stamp "2" and path "/a" with stamp
    // "12" would both give "/a12".
    key += '\0';  // no path holds it
    key += modif;
    return key;
}

void ImageListState::Bind(const XmlDoc& doc) {
    // Compares the document object, not its content. The weak pointer does not keep the document
    // alive, and once it has expired the state is rebuilt, even if a new document happens to lie
    // at the old address.
    if (!doc_.expired() && doc_.lock() == doc) return;
    taken_.clear();
    unopened_.clear();
    unreadBefore_.clear();
    unreadNow_.clear();
    sortedByPath.reset();
    doc_ = doc;
    if (!doc) return;
    for (const pugi::xml_node file : Descendants(doc->root(), kFileElement)) {
        // An element without a stamp adds nothing, as Take ignores an empty one.
        Take(GetAttribute(file, "path"), GetAttribute(file, "modif"));
    }
}

bool ImageListState::Taken(const std::string& path, const std::string& modif) const {
    if (modif.empty()) return false;
    const std::string key = Key(path, modif);
    if (taken_.count(key) == 0) return false;
    // The disk is asked only for files in unopened_; for the others the sets alone give the
    // answer. While opening still fails the file counts as taken, and once it succeeds it does
    // not.
    return unopened_.count(key) == 0 || !FileOpenError(path).empty();
}

void ImageListState::Take(const std::string& path, const std::string& modif) {
    if (modif.empty()) return;
    const std::string key = Key(path, modif);
    taken_.insert(key);
    // Must go with the insert: a file left in unopened_ that can be opened counts as not taken, so
    // it would be listed and merged again at each pass.
    unopened_.erase(key);
}

// Writes the key to both sets, since Taken looks in taken_ first and unopened_ only qualifies what
// is found there.
void ImageListState::TakeUnopened(const std::string& path, const std::string& modif) {
    if (modif.empty()) return;
    taken_.insert(Key(path, modif));
    unopened_.insert(Key(path, modif));
}

void ImageListState::Retake(const std::string& path, const std::string& modif) {
    taken_.erase(Key(path, modif));
    unopened_.erase(Key(path, modif));
}

bool ImageListState::NoteUnreadFolder(const std::string& path, const std::string& reason, const std::string& modif) {
    const std::string key = Key(path, reason + '\0' + modif);
    // Noted even when it is not to be said again; otherwise the entry would be missing from the
    // next comparison and be reported at every second pass.
    unreadNow_.insert(key);
    return unreadBefore_.count(key) == 0;
}

void ImageListState::NoteSaidAfterListing(const std::string& path, const std::string& reason, const std::string& modif) {
    // Goes into the set the next listing compares with, because EndListing has already swapped the
    // sets. In unreadNow_ it would not be found by that comparison and the entry would be said
    // twice.
    unreadBefore_.insert(Key(path, reason + '\0' + modif));
}

void ImageListState::EndListing() {
    // An entry not noted in this pass drops out here, so a folder that was readable in between is
    // reported anew when it fails again.
    unreadBefore_.swap(unreadNow_);
    unreadNow_.clear();
}

// ---- The step

XmlDoc BuildImageList(RunState& run, const std::vector<std::string>& sources, const XmlDoc& doc, ImageListState& state,
                      const ImageListOptions& options) {
    if (sources.empty()) RaiseError(1, exsrc::kSortivo, "Input sources list is empty");
    if (!doc) RaiseError(err::kObjectNotSet, exsrc::kBuildImageList, "There is no results document");
    const InputSettings& input = InputOf(run, options);
    // Comes before the first gate is made, since the gate would otherwise judge files by what was
    // taken for another document.
    state.Bind(doc);
    RaisePhaseChange(run, statusphase::kBuildingImageList);

    const pugi::xml_node session = GetSessionNode(doc);
    const std::string pass = GetAttribute(session, "pass");
    std::vector<pugi::xml_node> appended;
    for (const std::string& source : sources) {
        const std::string path = ToSlashPath(source);
        const bool isFolder = IsExistingFolder(path);
        // Checked at every pass: a source that stays gone is said as a lasting problem.
        const std::string subject = "source " + source;
        if (!isFolder && !IsExistingFile(path)) {
            AddLastingException(run, session, subject, exsrc::kBuildImageList, SourceNotFoundText(path, source));
            continue;
        }
        // Uses the same subject text as the report above, which is how the problem of a source
        // that has come back is matched and ended.
        EndLastingProblem(run, subject);
        // Concerns folders only: a source that names a single file passes without any file type
        // chosen.
        if (isFolder && IsBlank(input.includeMask) && !input.pdf && !input.tiff && !input.jpeg) {
            run.gFatalError() = "No input image file types are specified";
            AddException(run, session, exsrc::kBuildImageList, run.gFatalError());
            return nullptr;
        }

        // A new gate for each source, over the shared state. With the sources "/in" and "/in/sub",
        // stamped files merged from the first are already taken when the second is walked, and are
        // passed over.
        TakenFilesGate gate(&state);
        std::vector<UnreadFolder> unread;
        std::vector<NotAFile> notFiles;
        const XmlDoc list = ListSource(run, path, options, gate, &unread, &notFiles);
        if (!list) return nullptr;
        for (const UnreadFolder& folder : unread) {
            if (state.NoteUnreadFolder(folder.path, folder.reason, FormatFileTimeStamp(folder.modifiedNs))) {
                AddException(run, session, exsrc::kBuildImageList,
                             folder.path + ": " + kCannotOpenFolderText + folder.reason);
            }
        }
        // Said once while it stays as it is, as an unread folder is.
        for (const NotAFile& entry : notFiles) {
            if (state.NoteUnreadFolder(entry.path, entry.what, FormatFileTimeStamp(entry.modifiedNs))) {
                AddException(run, session, exsrc::kBuildImageList, entry.path + ": " + kNotAFileText + entry.what);
            }
        }
        WriteSessionHeader(run, list);
        std::vector<std::pair<std::string, std::string>> unopened;
        for (const pugi::xml_node file : Descendants(list->document_element(), kFileElement)) {
            const std::string filePath = GetAttribute(file, "path");
            std::string modif = GetFileTimeStamp(filePath, kFileTimeModified);
            const std::string listed = gate.ListedStamp(filePath);
            if (!modif.empty()) {
                // The earlier time is kept on purpose. For a file listed with stamp A and written
                // again with stamp B before this line, A is recorded; the next pass sees B, does
                // not find it in the state and takes the file again. Recording B would hide that
                // change.
                if (!listed.empty()) modif = listed;
                SetAttribute(file, "modif", modif);
            } else if (!listed.empty()) {
                // The listing found the file, but it cannot be opened: it has no stamp of its own.
                unopened.emplace_back(filePath, listed);
            }
            // ClaimPassFiles later picks out the files of this pass by this mark.
            SetAttribute(file, "pass", pass);
        }
        if (isFolder && !run.gContinuousRun()) {
            std::set<std::string> listed;
            // Collected before the merge, which removes elements from the list.
            for (const pugi::xml_node file : Descendants(list->document_element(), kFileElement)) {
                listed.insert(GetAttribute(file, "path"));
            }
            for (const std::string& line : SkippedInputTypes(path, listed, input)) {
                AddException(run, session, exsrc::kBuildImageList, line + " (" + source + ")");
            }
        }
        const std::vector<pugi::xml_node> merged = MergeNewFiles(doc, list, state);
        appended.insert(appended.end(), merged.begin(), merged.end());
        // The merge records files by their `modif` attribute, which was not set above for these,
        // so the stamp the listing saw is recorded separately.
        for (const auto& [filePath, modif] : unopened) state.TakeUnopened(filePath, modif);
    }

    // Only after the last source, since the notes of all sources together form the set the next
    // pass compares with.
    state.EndListing();
    SortMerged(doc, appended, input.sort == InputSort::ByName, state);
    RaisePhaseChange(run, "");
    return doc;
}

void ClaimPassFiles(RunState& run, const XmlDoc& doc, InputClaims& claims, ImageListState& state) {
    const pugi::xml_node session = GetSessionNode(doc);
    const std::string pass = GetAttribute(session, "pass");
    std::vector<pugi::xml_node> files;
    // The elements are collected first, because the loop below removes some of them from the
    // document.
    for (const pugi::xml_node file : Descendants(session, kFileElement))
        if (GetAttribute(file, "pass") == pass) files.push_back(file);
    claims.Reserve(files.size());
    bool left = false;
    for (const pugi::xml_node file : files) {
        const std::string path = GetAttribute(file, "path");
        const InputClaims::Claim claim = claims.Take(path);
        // Both outcomes leave the file in the pass; every other one goes on to take it out.
        if (claim == InputClaims::Claim::Held || claim == InputClaims::Claim::Unlocked) continue;
        OtherEntry other;
        if (claim == InputClaims::Claim::NotAFile && OtherEntryAt(path, other)) {
            state.NoteSaidAfterListing(path, other.what, FormatFileTimeStamp(other.modifiedNs));
            AddException(run, session, exsrc::kBuildImageList, path + ": " + kNotAFileText + other.what);
        }
        // Has to come before the removal, as the stamp is read from the element.
        state.Retake(path, GetAttribute(file, "modif"));
        file.parent().remove_child(file);
        left = true;
    }
    // Taking files out may leave their folders empty. The check runs over the whole session, not
    // only the folders of this pass.
    if (left) PruneEmptyFolders(session);
}

// Folders that could not be read and entries that are no files are not handed back here, and the
// elements get neither the pass mark nor the stamp that BuildImageList sets.
XmlDoc BuildPageList(RunState& run, const std::string& source, const ImageListOptions& options, const ImageListState* state) {
    TakenFilesGate gate(state);
    return ListSource(run, ToSlashPath(source), options, gate);
}

void MergeFileList(const XmlDoc& doc, const XmlDoc& list, ImageListState& state) {
    // Neither binds the state nor sorts: the copies stay at the end of the session in list order.
    MergeNewFiles(doc, list, state);
}

// An element without a stamp is kept, since Taken is false for an empty one. After a true result
// the caller's node handle must not be used any more.
bool BuildFiles(pugi::xml_node file, const ImageListState& state) {
    if (!file || !state.Taken(GetAttribute(file, "path"), GetAttribute(file, "modif"))) return false;
    file.parent().remove_child(file);
    return true;
}

void SortFileNodes(pugi::xml_node parent, bool byPath) {
    std::vector<pugi::xml_node> children;
    std::vector<std::pair<std::string, pugi::xml_node>> files;
    for (const pugi::xml_node child : parent.children()) {
        children.push_back(child);
        if (child.type() == pugi::node_element && std::strcmp(child.name(), kFileElement) == 0) {
            files.emplace_back(byPath ? ToLowerText(GetAttribute(child, "path")) : GetAttribute(child, "modif"), child);
        }
    }
    // The unsorted list is kept beside the sorted one, so that an order that is already right is
    // noticed below and no node is moved.
    std::vector<std::pair<std::string, pugi::xml_node>> sorted = files;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    bool same = true;
    for (std::size_t i = 0; i < files.size() && same; ++i) same = files[i].second == sorted[i].second;
    if (same) return;

    // The files take the places the files had, in sorted order; every other child keeps its place.
    std::size_t next = 0;
    for (pugi::xml_node& child : children) {
        if (child.type() == pugi::node_element && std::strcmp(child.name(), kFileElement) == 0) {
            // Puts the next sorted file in each slot that held a file: the children c, note, a
            // become a, note, c.
            child = sorted[next++].second;
        }
    }
    // Each child in turn moves to the end, so after the last one the parent holds them all in the
    // order of the vector. For A, B, C wanted as B, A, C the steps give A C B, then C B A, then B
    // A C.
    for (const pugi::xml_node child : children) parent.append_move(child);
}

}  // namespace sv
