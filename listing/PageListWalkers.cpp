// The folder, file and page walkers of PageListSpec: they turn "Path=" and "File=" lines into
// nodes of the tree, apply masks, skips, page ranges, bit-depth classes and limits, and report
// each listed folder, file and page to the list owner.
#include "listing/PageListSpec.h"

#include "foundation/DoEvents.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "listing/CPerfTimer.h"
#include "listing/FolderEntries.h"
#include "listing/ListingContext.h"
#include "listing/PathNodes.h"
#include "listing/basPageList.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace sv {

namespace {

void SetTimeMs(pugi::xml_node element, double milliseconds) {
    if (element) SetAttribute(element, "TimeMS", FormatHashPattern(milliseconds, 2));
}

// A depth of -1 stands for "not asked" in AddPage and passes whatever the flags say. Otherwise
// each flag admits exactly one depth: 1 for bw, 8 for gs, 24 for color. An 8-bit page with gs off
// is left out.
bool ListedBitDepth(std::int32_t bpp, bool bw, bool gs, bool color) {
    return bpp == -1 || (bpp == 1 && bw) || (bpp == 8 && gs) || (bpp == 24 && color);
}

}  // namespace

void PageListSpec::Notify(pugi::xml_node& element) {
    if (oPathNodes) oPathNodes->Context().Notify(element);
}

// Recounts the whole tree and clears bContinue once the chosen counter reaches the limit; a limit
// of 0 or less means none. With a limit of 3, the third counted node ends the listing, since 3 < 3
// is false. The Listing() test must come before the assignment: after one limit has stopped the
// walk, a check against another limit would otherwise set bContinue back to true.
bool PageListSpec::AtLimit(std::int32_t limit, std::int32_t PathNodes::*count) {
    if (limit <= 0 || !Listing() || !oPathNodes) return false;
    oPathNodes->Stat();
    bContinue = oPathNodes->*count < limit;
    return !bContinue;
}

// Prefixes and suffixes are compared without regard to case, and the same lists apply to files,
// sub-folders and the entries reported as not being files.
bool PageListSpec::SkippedName(const std::string& name) const {
    for (const std::string& prefix : cPrefixSkip) {
        if (StartsWithNoCase(name, prefix)) return true;
    }
    for (const std::string& suffix : cSuffixSkip) {
        if (EndsWithNoCase(name, suffix)) return true;
    }
    return false;
}

// Without include masks the names come back in the order given. With masks the result is ordered
// by mask first and by name position second, so the order of the masks decides which files are
// listed before a limit ends the walk.
std::vector<std::string> PageListSpec::GatherCandidates(const std::vector<std::string>& names) const {
    if (includeMasks_.empty()) return names;

    std::vector<std::string> candidates;
    // Names on this system differ by letter case: a file matched by two masks is the same name.
    std::unordered_set<std::string> seen;
    // Bounds the work in huge folders: with nMaxFiles at 10 the cap is 50, and gathering ends when
    // the 51st name is taken. The factor leaves room for names that excludes, skips or admission
    // drop later. A cap of 0 means unbounded.
    const std::size_t cap = nMaxFiles > 0 ? 5 * static_cast<std::size_t>(nMaxFiles) : 0;
    for (const FileMask& mask : includeMasks_) {
        for (const std::string& name : names) {
            if (seen.count(name) || !mask.Includes(name)) continue;
            seen.insert(name);
            candidates.push_back(name);
            if (cap > 0 && candidates.size() > cap) return candidates;
            // Each hundredth candidate gives events a turn, and a stop request then ends the
            // gathering with the names found so far.
            if (candidates.size() % 100 == 0) {
                DoEvents();
                if (!Listing()) return candidates;
            }
        }
    }
    return candidates;
}

bool PageListSpec::Admitted(const std::string& path, std::int64_t size, std::int64_t modifiedNs,
                            std::int64_t changedNs) {
    if (!oPathNodes) return true;
    ListingContext& context = oPathNodes->Context();
    if (dMinAgeMinutes > 0) {
        // A file still being written keeps changing: it waits until it has been left alone long enough.
        const std::int64_t lastChangeNs = std::max(modifiedNs, changedNs);
        // The clock and the file times are both nanosecond counts from the epoch, so they subtract
        // directly. A minimum age of 2 minutes is 120e9 ns. A change time ahead of the clock gives
        // a negative age, which also leaves the file for later.
        const std::int64_t nowNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(context.Now().time_since_epoch()).count();
        if (static_cast<double>(nowNs - lastChangeNs) < dMinAgeMinutes * 60e9) {
            context.AppendLog("Left for a later pass (still changing): " + path);
            return false;
        }
    }
    // The gate is asked last, so it never hears of a file that is still too young. Without a gate
    // the file is admitted.
    IFileGate* gate = context.FileGate();
    return !gate || gate->TakeFile(ListedFile{path, size, modifiedNs, changedNs});
}

// Excludes win over includes, whatever the order of their lines. Erasing from the candidates keeps
// the order that GatherCandidates gave them.
std::vector<std::string> PageListSpec::TakenNames(const std::vector<std::string>& names) const {
    std::vector<std::string> candidates = GatherCandidates(names);
    if (!excludeMasks_.empty()) {
        std::set<std::string> excluded;
        for (const FileMask& mask : excludeMasks_) {
            for (const std::string& name : names) {
                if (mask.Matches(name)) excluded.insert(name);
            }
        }
        std::erase_if(candidates, [&](const std::string& name) { return excluded.count(name) != 0; });
    }
    return candidates;
}

// A folder directly under the start node has nLevel 1. With nMaxLevels 1 only its own files are
// listed, with 2 the walk goes one sub-folder deeper, and 0 sets no depth limit.
bool PageListSpec::WalksInto(const PathNode* folderNode) const {
    return bSub && (folderNode->nLevel < nMaxLevels || nMaxLevels == 0);
}

// Sends the non-file entries through the same masks and skips as files, so that only names the
// list would have taken are reported. Folders join them only when WalksInto is false; otherwise
// ListSubFolders handles them.
void PageListSpec::NoteNotFiles(const std::string& folderPath, const PathNode* folderNode,
                                const FolderContents& contents) {
    if (!oPathNodes) return;
    std::map<std::string, NotAFile> entries;
    for (const OtherEntry& other : contents.others) entries[other.name] = {folderPath + other.name, other.what, other.modifiedNs};
    if (!WalksInto(folderNode)) {
        for (const FolderEntry& folder : contents.folders) {
            if (folder.name[0] == '.') continue;
            entries[folder.name] = {folderPath + folder.name, "a folder", FolderLastWriteNs(folderPath + folder.name)};
        }
    }
    if (entries.empty()) return;
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries) names.push_back(name);
    std::vector<std::string> taken = TakenNames(names);
    // TakenNames returns names in mask order; sorting makes the reports follow the names instead.
    std::sort(taken.begin(), taken.end());
    for (const std::string& name : taken) {
        if (!SkippedName(name)) oPathNodes->Context().AddNotAFile(entries[name]);
    }
}

// Lists the files of one folder: masks first, then skips, then admission, then the node with its
// pages. Limits and stop requests are looked at after each candidate, so a file already begun is
// finished as far as its own page loop allows.
void PageListSpec::ListFolderFiles(const std::string& folderPath, PathNode* folderNode,
                                   const std::vector<NormalFile>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const NormalFile& file : files) names.push_back(file.name);
    const std::vector<std::string> candidates = TakenNames(names);

    // The facts of a candidate by name, when a minimum age or a gate asks for them.
    std::unordered_map<std::string, const NormalFile*> facts;
    if (dMinAgeMinutes > 0 || (oPathNodes && oPathNodes->Context().FileGate())) {
        facts.reserve(files.size());
        // The map points into the caller's vector, which must stay unchanged while the candidates
        // are handled.
        for (const NormalFile& file : files) facts.emplace(file.name, &file);
    }
    auto admitted = [&](const std::string& name) {
        const auto it = facts.find(name);
        // When neither a minimum age nor a gate is set the map is empty, and each name is admitted
        // here without further checks.
        if (it == facts.end()) return true;
        const NormalFile& file = *it->second;
        // ListedPath gives the gate and the log the same path that the file's node will carry as
        // sPath.
        return Admitted(ListedPath(kNodeFile, folderNode->sPath, name), file.size, file.modifiedNs, file.changedNs);
    };

    for (const std::string& name : candidates) {
        const std::string path = folderPath + name;
        // A file that cannot be opened is listed all the same (without pages): the session says
        // why it was not read instead of passing it over.
        if (!SkippedName(name) && admitted(name)) {
            try {
                // Restarted before AddNode because the node gathers its file facts while it is
                // being made; the TimeMS that AddFile writes then includes those queries.
                oFileTimer.emplace();
                if (PathNode* node = AddNode(folderNode, name, kNodeFile)) {
                    // A file without images leaves the tree and so does not count towards
                    // nMaxFiles. Its XML element remains in the document, because RemoveChild only
                    // drops the node.
                    if (AddFile(path, node) == 0) folderNode->RemoveChild(name);
                }
            } catch (...) {
                // A file whose node cannot be made is passed over; the walk goes on.
            }
            // Counted after AddFile, so a file just removed for having no images is not included.
            AtLimit(nMaxFiles, &PathNodes::nFiles);
        }
        if (!Listing()) break;
    }
}

void PageListSpec::ListSubFolders(const std::string& folderPath, PathNode* folderNode,
                                  const std::vector<FolderEntry>& folders) {
    if (!Listing() || !WalksInto(folderNode)) return;
    for (const FolderEntry& entry : folders) {
        // Only the folders from the walk's start down to here are compared, which is enough to
        // break a cycle through links. A folder reachable by two separate branches is still listed
        // in both.
        const bool onWalk = std::find(walkStack_.begin(), walkStack_.end(),
                                      std::make_pair(entry.device, entry.inode)) != walkStack_.end();
        if (entry.name[0] != '.' && !onWalk && !SkippedName(entry.name)) {
            try {
                if (PathNode* node = AddNode(folderNode, entry.name, kNodeFolder)) {
                    AddFolder(folderPath + entry.name + "/", node);
                }
            } catch (...) {
                // A sub-folder whose walk fails is passed over; its parent goes on.
            }
            // The count covers the folder nodes of the whole tree, including those the nested walk
            // has just added.
            AtLimit(nMaxDirs, &PathNodes::nDirs);
        }
        DoEvents();
        if (!Listing()) break;
    }
}

// Lists the folder's files first, then reports its non-file entries, then descends. ListSubFolders
// calls back into this method, so walkStack_ always mirrors the chain of open folders.
void PageListSpec::AddFolder(const std::string& folderPathIn, PathNode* folderNode) {
    CHighPerfTimer timer;
    // The helpers append entry names straight to this path, so a non-empty path must end in a
    // slash.
    const std::string folderPath =
        folderPathIn.empty() || folderPathIn.back() == '/' ? folderPathIn : folderPathIn + "/";
    dev_t device = 0;
    ino_t inode = 0;
    // A folder whose identity cannot be read is walked without a stack entry; known keeps the pops
    // matched to the pushes.
    const bool known = FolderIdentity(folderPath, device, inode);
    if (known) walkStack_.emplace_back(device, inode);
    try {
        // One read of the folder serves its files and its sub-folders.
        const FolderContents contents = ReadFolderContents(folderPath);
        // A read error is reported but does not end the method: whatever entries were read are
        // still listed.
        if (!contents.error.empty() && oPathNodes) {
            // The report names the folder without its closing slash, except for the root "/",
            // which would become empty.
            const std::string path = folderPath.size() > 1 ? folderPath.substr(0, folderPath.size() - 1) : folderPath;
            oPathNodes->Context().AddUnreadFolder({path, contents.error, FolderLastWriteNs(folderPath)});
        }
        ListFolderFiles(folderPath, folderNode, contents.files);
        NoteNotFiles(folderPath, folderNode, contents);
        ListSubFolders(folderPath, folderNode, contents.folders);
    } catch (...) {
        // The entry must go before the exception travels on, since ListSubFolders catches it and
        // continues with the next sibling on the same stack.
        if (known) walkStack_.pop_back();
        throw;
    }
    if (known) walkStack_.pop_back();
    // Taken after the descent, so the time includes all sub-folders, and the list owner hears of
    // nested folders before their parent.
    if (bTimeInfo) SetTimeMs(folderNode->xNode, timer.TimeElapsedCont(1000));
    Notify(folderNode->xNode);
}

void PageListSpec::ListIclItems(const std::string& filePath, PathNode* fileNode) {
    // AddFileFacts stored this count while the node was being made; without an ICL answer the
    // attribute is absent and the loop does not run.
    const std::int32_t items = static_cast<std::int32_t>(GetAttributeNumber(fileNode->xNode, "iclItems", 0));
    for (std::int32_t i = 1; i <= items && Listing(); ++i) {
        PathNode* item = oPathNodes ? oPathNodes->AddPathNode(fileNode, "item=" + std::to_string(i), kNodeIclItem)
                                    : nullptr;
        // The item nodes are made whatever the flags say; only the query for their details depends
        // on them. With bCheck alone the front and rear attributes are set, but the full answer is
        // not copied in.
        if (!item || !(bCheck || bIclItemInfo)) continue;
        XmlDoc answer = oPathNodes->Context().QueryInfoXml("IclItemInfoXml[" + filePath + "?item=" + std::to_string(i) + "]");
        if (!answer) continue;
        const pugi::xml_node root = answer->document_element();
        SetAttribute(item->xNode, "front", root.child("front").text().get());
        SetAttribute(item->xNode, "rear", root.child("rear").text().get());
        if (bIclItemInfo) item->xNode.append_copy(root);
    }
}

// Returns the file's image count, or 0 on failure, which makes ListFolderFiles remove the node.
// The count does not depend on the page ranges: a 4-page file whose ranges select nothing still
// returns 4 and stays.
std::int32_t PageListSpec::AddFile(const std::string& filePath, PathNode* fileNode) {
    fileTimer_.DoStart();
    auto fileTimeMs = [this] { return oFileTimer ? oFileTimer->TimeElapsedCont(1000) : 0.0; };
    try {
        const std::int32_t n = static_cast<std::int32_t>(GetAttributeNumber(fileNode->xNode, "images", 0));
        if (n > 0) {
            std::vector<std::int32_t> pages;
            if (cPagesFrom.empty()) {
                for (std::int32_t p = 1; p <= n; ++p) pages.push_back(p);
            } else {
                SelectPages(pages, cPagesFrom, cPagesTo, n);
            }
            // The three timers take turns, so ICL items and pages are not counted into the file
            // time as well.
            fileTimer_.DoPause();
            iclTimer_.DoStart();
            if (bCheck || bIclItemInfo || bIclInfo || bIclImageInfo) ListIclItems(filePath, fileNode);
            iclTimer_.DoPause();
            pageTimer_.DoStart();
            for (std::int32_t page : pages) {
                AddPage(filePath, page, fileNode);
                if (!Listing()) break;
            }
            pageTimer_.DoPause();
            fileTimer_.DoStart();
        }
        if (bTimeInfo) SetTimeMs(fileNode->xNode, fileTimeMs());
        Notify(fileNode->xNode);
        return n;
    } catch (...) {
        // The exception may have come from either phase, so both timers are paused before file
        // timing resumes.
        iclTimer_.DoPause();
        pageTimer_.DoPause();
        fileTimer_.DoStart();
        if (bTimeInfo) SetTimeMs(fileNode->xNode, fileTimeMs());
        DiscardDiagnostic("FAILED:" + filePath);
        return 0;
    }
}

void PageListSpec::AddPage(const std::string& filePath, std::int32_t page, PathNode* parentNode) {
    CHighPerfTimer timer;
    // Stays at -1 when all three depth classes are wanted and no TIFF details are needed, which
    // spares the query for each page.
    std::int32_t bpp = -1;
    std::string answer;
    if (!bBw || !bGs || !bColor || bTiffInfo) {
        if (!oPathNodes) return;
        ListingContext& context = oPathNodes->Context();
        answer = context.RunInfoCommand("TiffInfoXml[" + filePath + "?" + std::to_string(page) + "]");
        bpp = context.GetXmlNumber(answer, "image/BitsPerPixel");
        // A depth of 0 drops the page before any node is made.
        if (bpp == 0) return;
    }
    if (!ListedBitDepth(bpp, bBw, bGs, bColor) || !oPathNodes) return;

    PathNode* node = oPathNodes->AddPathNode(parentNode, std::to_string(page), kNodeImage);
    // Without a node the listing as a whole ends, not just this page.
    bContinue = node != nullptr;
    if (!node) return;
    if (Listing() && node->xNode) {
        if (bTiffInfo) {
            // Parses the answer already fetched for the bit depth, so the page is not queried
            // twice.
            if (XmlDoc info = LoadXmlElementClone(answer)) {
                const pugi::xml_node root = info->document_element();
                pugi::xml_node element = node->xNode.append_child("TiffImageInfo");
                SetAttribute(element, "image", GetXmlTextTrimmed(root, "//image/@number", ""));
                SetAttribute(element, "images", GetXmlValue(root, "//pages", ""));
                AddTextElement(element, "Format", GetXmlValue(root, "//format", ""));
                if (const pugi::xml_node image = SelectSingleNode(root, "//image").node()) {
                    for (pugi::xml_node child : image.children()) {
                        if (child.type() == pugi::node_element) element.append_copy(child);
                    }
                }
            }
        }
        if (bIclImageInfo) {
            const std::string command = "IclImageInfoXml[" + filePath + "?image=" + std::to_string(page) + "]";
            if (XmlDoc icl = oPathNodes->Context().QueryInfoXml(command)) {
                node->xNode.append_copy(icl->document_element());
            }
        }
    }
    // Checked before the report, so the page that reaches nMaxPages still gets its time and
    // notification; the loop in AddFile stops after it.
    AtLimit(nMaxPages, &PathNodes::nPages);
    if (bTimeInfo) SetTimeMs(node->xNode, timer.TimeElapsedCont(1000));
    Notify(node->xNode);
}

}  // namespace sv
