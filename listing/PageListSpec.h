// The rules by which one input source becomes nodes of the input list: file masks and skips,
// sub-folder depth, page ranges and bit-depth classes, limits, and the facts gathered. Rules
// arrive as specification lines "key=value"; the "Path=" and "File=" lines run the walkers
// (AddFolder, AddFile, AddPage), which fill the node tree and stop between items once the
// tree's ListingContext says so. A specification serves one thread at a time.
#pragma once

#include "foundation/CHighPerfTimer.h"
#include "listing/CPerfTimer.h"
#include "listing/FolderEntries.h"

#include <pugixml.hpp>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sv {

class PathNode;
class PathNodes;

// Markers of a page range's `from` (with `to` 0).
inline constexpr std::int32_t kPageLast = -1;
inline constexpr std::int32_t kPageOdd = -2;
inline constexpr std::int32_t kPageEven = -3;
inline constexpr std::int32_t kPageMax = 32000;
inline constexpr double kPdfSizeNotSet = -98765;

class PageListSpec {
public:
    PageListSpec();

    std::string SpecStr;
    PathNodes* oPathNodes = nullptr;  // not owned

    bool bTiffInfo = true;
    bool bFileInfo = true;
    bool bFolders = true;
    bool bIclInfo = true;
    bool bIclItemInfo = true;
    bool bIclImageInfo = true;
    bool bHashInfo = false;
    bool bTimeInfo = false;
    bool bCheck = false;

    // State the lines set (read by the walkers and by tests).
    std::vector<std::string> cIncludes, cExcludes, cPrefixSkip, cSuffixSkip;
    std::vector<std::int32_t> cPagesFrom, cPagesTo;
    bool bSub = true;
    std::int32_t nMaxLevels = 0, nMaxDirs = 0, nMaxFiles = 0, nMaxPages = 0;
    double dMinPdfWidth = kPdfSizeNotSet, dMinPdfHeight = kPdfSizeNotSet;
    bool bBw = true, bGs = true, bColor = true;
    // Minutes since its last change below which a file is left out of the list ("MinAge=").
    double dMinAgeMinutes = 0;
    bool bContinue = true;

    void CreateFromString(const std::string& sStr) { SpecStr = sStr; }
    // Specifications live in memory only: reading one from a file and saving one are
    // deliberately no-ops.
    void CreateFromFile(const std::string&) {}
    void SaveToFile(const std::string&) {}

    // Back to the defaults, the info flags included; applies the PDF-reading options to the
    // listing image object.
    void Init();
    // Runs a whole specification text (SpecStr when empty) from the defaults, info flags included,
    // placing nodes under oNode.
    void ParseSpec(const std::string& sListSpec, PathNode* oNode);
    // Applies one line; false only for an "exit" line.
    bool ParseSpecLine(const std::string& line, PathNode* oParent);
    PathNode* AddNode(PathNode* oParent, const std::string& oName, std::int32_t eType);
    void DoClose() { oPathNodes = nullptr; }

    // One folder source: a folder node named by the path, walked into (while listing goes on).
    void ListPathItem(const std::string& path, PathNode* oParent);
    // One file reference: with withPageRef, a path ending in "?" and a page number n >= 1 lists
    // page n under a root node; otherwise the file is listed whole.
    void ListFileItem(const std::string& item, PathNode* oParent, bool withPageRef);

    // The walkers.
    void AddFolder(const std::string& folderPath, PathNode* folderNode);
    std::int32_t AddFile(const std::string& filePath, PathNode* fileNode);
    void AddPage(const std::string& filePath, std::int32_t page, PathNode* parentNode);

    // Page lists: "last", "odd", "even", N, -N, N-, A-B (also with "+" or ":"), separated as
    // CPersistCol detects; nothing usable in a non-empty list leaves no range.
    bool ParsePageRanges(const std::string& text);
    static std::int32_t SelectPages(std::vector<std::int32_t>& selection, const std::vector<std::int32_t>& from,
                                    const std::vector<std::int32_t>& to, std::int32_t n);

    // Readings of the build statistics (for the log lines of ParseSpec).
    CPerfTimer& FileTimer() { return fileTimer_; }
    CPerfTimer& PageTimer() { return pageTimer_; }
    CPerfTimer& IclTimer() { return iclTimer_; }

private:
    static std::string GetSpecValue(const std::string& line, const std::string& key);
    static void SplitSkipList(const std::string& value, std::vector<std::string>& list, char separator,
                              bool allowResets);
    // True while the listing goes on: no limit reached, nothing asked it to stop.
    bool Listing() const;
    void Notify(pugi::xml_node& element);
    bool AtLimit(std::int32_t limit, std::int32_t PathNodes::*count);
    std::vector<std::string> GatherCandidates(const std::vector<std::string>& names) const;
    // The names the include masks take and no exclude mask matches.
    std::vector<std::string> TakenNames(const std::vector<std::string>& names) const;
    // Whether the walk goes into the sub-folders of the folder.
    bool WalksInto(const PathNode* folderNode) const;
    // Tells the context about the entries of the folder that bear a name the list takes but are
    // no files (a folder among them when the walk does not go into it).
    void NoteNotFiles(const std::string& folderPath, const PathNode* folderNode, const FolderContents& contents);
    // False for a file changed less than the minimum age ago or refused by the caller's gate.
    bool Admitted(const std::string& path, std::int64_t size, std::int64_t modifiedNs, std::int64_t changedNs);
    void ListFolderFiles(const std::string& folderPath, PathNode* folderNode, const std::vector<NormalFile>& files);
    void ListSubFolders(const std::string& folderPath, PathNode* folderNode, const std::vector<FolderEntry>& folders);
    bool SkippedName(const std::string& name) const;
    void ListIclItems(const std::string& filePath, PathNode* fileNode);

    // cIncludes and cExcludes made ready for matching, once as their lines are read.
    std::vector<FileMask> includeMasks_, excludeMasks_;
    std::optional<CHighPerfTimer> oFileTimer;
    CPerfTimer fileTimer_, pageTimer_, iclTimer_, totalTimer_;
    // Folders of the current walk, by device and inode, so a linked folder never leads back up.
    std::vector<std::pair<dev_t, ino_t>> walkStack_;
};

}  // namespace sv
