/*
 * Reads a listing specification line by line and carries it out as it goes. ParseSpec resets the
 * settings, cuts the text at CR LF and gives each line to ParseSpecLine, which stores a setting or
 * starts listing a path or file at once. A setting therefore has to stand before the paths it is
 * meant for. New nodes go into the tree through AddNode, and Listing is asked before each item, so
 * a stop request ends the listing work while the remaining lines are still read. SelectPages later
 * turns the stored page ranges into page numbers.
 */
#include "listing/PageListSpec.h"

#include "foundation/DoEvents.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "listing/CPersistCol.h"
#include "listing/FolderEntries.h"
#include "listing/IImageInfo.h"
#include "listing/ListingContext.h"
#include "listing/PathNodes.h"
#include "listing/basPageList.h"

#include <cmath>

namespace sv {

namespace {

// A whole number from a text that reads as a number (halves round to even); false otherwise.
bool ReadWholeNumber(const std::string& text, std::int32_t& out) {
    // The output is written only on success, so a caller's earlier value survives a bad text. 2.5
    // gives 2 and 3.5 gives 4.
    double value = 0;
    if (!IsNumericText(text, &value)) return false;
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

// Each item in turn: "*" or "-" lifts the limit, a number sets it; the last usable item wins.
void ReadLimit(const std::string& value, std::int32_t& limit) {
    // The items 5, "*" and 8 leave 8; 5 and then "*" leave 0, which stands for no limit. An item
    // that is neither changes nothing.
    for (const std::string& item : SplitSpecList(value)) {
        std::int32_t n = 0;
        if (item == "*" || item == "-") limit = 0;
        else if (ReadWholeNumber(item, n)) limit = n;
    }
}

// Each item switches one class and leaves the others as they are. Init turns all three on, so "bw"
// alone narrows nothing, while "-gs" with "-color" leaves only bw.
void ReadBitDepthClasses(const std::string& value, bool& bw, bool& gs, bool& color) {
    for (const std::string& raw : SplitSpecList(value)) {
        const std::string item = ToLowerText(raw);
        if (item == "1" || item == "bw") bw = true;
        else if (item == "-1" || item == "-bw") bw = false;
        else if (item == "8" || item == "gs") gs = true;
        else if (item == "-8" || item == "-gs") gs = false;
        else if (item == "24" || item == "color") color = true;
        else if (item == "-24" || item == "-color") color = false;
    }
}

}  // namespace

PageListSpec::PageListSpec() { Init(); }

// ParseSpec calls this for each specification, so nothing set by an earlier one carries over. The
// mask lists are cleared together with their texts, and the two page lists together, because each
// pair is filled in step.
void PageListSpec::Init() {
    bTiffInfo = bFileInfo = bFolders = bIclInfo = bIclItemInfo = bIclImageInfo = true;
    bHashInfo = bTimeInfo = bCheck = false;
    cIncludes.clear();
    cExcludes.clear();
    includeMasks_.clear();
    excludeMasks_.clear();
    cPrefixSkip.clear();
    cSuffixSkip.clear();
    cPagesFrom.clear();
    cPagesTo.clear();
    bSub = true;
    nMaxLevels = nMaxDirs = nMaxFiles = nMaxPages = 0;
    dMinPdfWidth = dMinPdfHeight = kPdfSizeNotSet;
    bBw = bGs = bColor = true;
    dMinAgeMinutes = 0;
    bContinue = true;
    // The image object is reached through the node tree, so without a tree there is nothing to
    // pass the options to.
    if (oPathNodes) {
        vx::PdfOptions options;
        options.minimizeBpp = 0;
        options.readMode = 2;
        options.dpi = 300;
        options.minImageWidth = static_cast<int>(dMinPdfWidth);
        options.minImageHeight = static_cast<int>(dMinPdfHeight);
        oPathNodes->Context().Image().PdfOptions(options);
    }
}

// The key is compared without regard to case, after leading spaces: " sub=Yes" with "Sub=" gives
// "Yes". The result is "" both for another key and for a key without a value, so callers treat an
// empty value as if the line were absent.
std::string PageListSpec::GetSpecValue(const std::string& line, const std::string& key) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::string rest = line.substr(first);
    if (rest.size() < key.size() || ToLowerText(rest.substr(0, key.size())) != ToLowerText(key)) return {};
    return rest.substr(key.size());
}

// Adds to the list rather than replacing it, so repeated lines build up. With resets allowed,
// "a;clean; b" leaves only "b": "a" is added, "clean" empties the list, and "b" is added without
// its blank. The reset words count only in lower case.
void PageListSpec::SplitSkipList(const std::string& value, std::vector<std::string>& list, char separator,
                                 bool allowResets) {
    std::size_t from = 0;
    for (;;) {
        const auto at = value.find(separator, from);
        const std::string piece = TrimBlanks(value.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (allowResets && (piece == "clean" || piece == "empty" || piece == "clear")) list.clear();
        else if (!piece.empty()) list.push_back(piece);
        if (at == std::string::npos) break;
        from = at + 1;
    }
}

// Aborted may ask the stop hook, so a call here can itself be what ends the listing. Without a
// node tree only bContinue counts.
bool PageListSpec::Listing() const { return bContinue && !(oPathNodes && oPathNodes->Context().Aborted()); }

bool PageListSpec::ParseSpecLine(const std::string& line, PathNode* oParent) {
    // The mark must be the very first character, as leading blanks are not skipped here. True
    // means go on with the next line.
    if (!line.empty() && (line[0] == '#' || line[0] == ';' || line[0] == '/')) return true;
    // Any line that begins with these four letters ends the specification, whatever follows them.
    if (ToLowerText(line.substr(0, 4)) == "exit") return false;

    std::string v;
    // Each key is tried in turn, but a line has to begin with its key and no key here begins
    // another, so at most one of these tests takes effect. A word that is neither yes nor no
    // leaves bSub as it was.
    if (!(v = GetSpecValue(line, "Sub=")).empty()) {
        const std::string lower = ToLowerText(v);
        if (lower == "1" || lower == "yes" || lower == "true") bSub = true;
        else if (lower == "0" || lower == "no" || lower == "false") bSub = false;
    }
    if (!(v = GetSpecValue(line, "Pages=")).empty()) ParsePageRanges(v);
    double number = 0;
    // Lines with other keys give "" here, so these three tests depend on IsNumericText refusing an
    // empty text; otherwise such lines would reset the values.
    if (IsNumericText(GetSpecValue(line, "MinPdfWidth="), &number)) dMinPdfWidth = number;
    if (IsNumericText(GetSpecValue(line, "MinPdfHeight="), &number)) dMinPdfHeight = number;
    if (IsNumericText(GetSpecValue(line, "MinAge="), &number)) dMinAgeMinutes = number > 0 ? number : 0;
    if (!(v = GetSpecValue(line, "PrefixSkip=")).empty()) SplitSkipList(v, cPrefixSkip, ';', true);
    if (!(v = GetSpecValue(line, "SuffixSkip=")).empty()) SplitSkipList(v, cSuffixSkip, ';', true);
    if (!(v = GetSpecValue(line, "Bpp=")).empty()) ReadBitDepthClasses(v, bBw, bGs, bColor);
    if (!(v = GetSpecValue(line, "Levels=")).empty()) ReadLimit(v, nMaxLevels);
    if (!(v = GetSpecValue(line, "MaxDirs=")).empty()) ReadLimit(v, nMaxDirs);
    if (!(v = GetSpecValue(line, "MaxFiles=")).empty()) ReadLimit(v, nMaxFiles);
    if (!(v = GetSpecValue(line, "MaxPages=")).empty()) ReadLimit(v, nMaxPages);
    for (const std::string& item : SplitSpecList(GetSpecValue(line, "Incl="))) {
        cIncludes.push_back(item);
        // The prepared mask is added along with its text, so the same index in both lists means
        // the same mask.
        includeMasks_.emplace_back(item);
    }
    for (const std::string& item : SplitSpecList(GetSpecValue(line, "Excl="))) {
        cExcludes.push_back(item);
        excludeMasks_.emplace_back(item);
    }
    if (!(v = GetSpecValue(line, "Path=")).empty() && Listing()) {
        // ListPathItem asks Listing again, so a stop during one item skips the rest of the line.
        for (const std::string& item : SplitSpecList(v)) ListPathItem(item, oParent);
    }
    if (!(v = GetSpecValue(line, "File=")).empty() && Listing()) {
        for (const std::string& item : SplitSpecList(v)) ListFileItem(item, oParent, true);
    }
    return true;
}

void PageListSpec::ListPathItem(const std::string& path, PathNode* oParent) {
    if (!Listing()) return;
    const std::string folder = ToSlashPath(path);
    // The node comes first because the folder's contents are placed below it; when no node is
    // given, the folder is not read.
    if (PathNode* node = AddNode(oParent, folder, kNodeFolder)) AddFolder(folder, node);
}

void PageListSpec::ListFileItem(const std::string& rawItem, PathNode* oParent, bool withPageRef) {
    if (!Listing()) return;
    const std::string item = ToSlashPath(rawItem);
    // The last "?" is taken, so an earlier one stays part of the file name.
    const auto query = withPageRef ? item.rfind('?') : std::string::npos;
    std::int32_t page = 0;
    // "a.tif?3" becomes a root node named by the whole item, with page 3 of "a.tif" below it.
    // "a.tif?0" and "a.tif?x" fail this test and are listed as the file "a.tif", under a node that
    // keeps the full text.
    if (query != std::string::npos && ReadWholeNumber(item.substr(query + 1), page) && page >= 1) {
        if (PathNode* root = AddNode(oParent, item, kNodeRoot)) AddPage(item.substr(0, query), page, root);
        return;
    }
    const std::string filePath = query == std::string::npos ? item : item.substr(0, query);
    NormalFile facts;
    // The file's facts are read only if a minimum age or a gate needs them. When they cannot be
    // read, the item is not turned away here and goes on to AddFile.
    if ((dMinAgeMinutes > 0 || (oPathNodes && oPathNodes->Context().FileGate())) &&
        ReadFileFacts(filePath, facts) &&
        !Admitted(ListedPath(kNodeFile, oParent ? oParent->sPath : "", item), facts.size, facts.modifiedNs,
                  facts.changedNs)) {
        return;
    }
    oFileTimer.emplace();
    if (PathNode* node = AddNode(oParent, item, kNodeFile)) {
        AddFile(filePath, node);
    }
}

PathNode* PageListSpec::AddNode(PathNode* oParent, const std::string& oName, std::int32_t eType) {
    // Callers test the pointer, so without a tree the specification is still read but nothing is
    // listed.
    if (!oPathNodes) return nullptr;
    return oPathNodes->AddPathNode(oParent, oName, eType);
}

void PageListSpec::ParseSpec(const std::string& sListSpec, PathNode* oNode) {
    totalTimer_.DoStart();
    Init();
    // An empty argument falls back to the stored SpecStr.
    const std::string text = sListSpec.empty() ? SpecStr : sListSpec;
    std::size_t from = 0;
    while (from < text.size()) {
        // Only CR LF ends a line; a lone line feed stays inside it. The last line needs no ending.
        const auto end = text.find("\r\n", from);
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // An exit line leaves the loop, not the function, so the timer is still stopped and the
        // times are still logged.
        if (!ParseSpecLine(line, oNode)) break;
        DoEvents();
        if (end == std::string::npos) break;
        from = end + 2;
    }
    totalTimer_.DoStop();
    if (!oPathNodes) return;
    ListingContext& context = oPathNodes->Context();
    context.AppendLog("Processing Files: " + fileTimer_.PrintMsSec());
    context.AppendLog("Processing Pages: " + pageTimer_.PrintMsSec());
    context.AppendLog("Processing IclItem: " + iclTimer_.PrintMsSec());
    context.AppendLog("Total ParseSpec: " + totalTimer_.PrintMsSec());
}

bool PageListSpec::ParsePageRanges(const std::string& text) {
    // A new Pages= line replaces the earlier ranges instead of adding to them.
    cPagesFrom.clear();
    cPagesTo.clear();
    std::vector<std::string> items;
    CPersistCol().ReadCollection(text, items);
    if (items.empty()) {
        cPagesFrom.push_back(1);
        cPagesTo.push_back(kPageMax);
        return true;
    }
    for (const std::string& raw : items) {
        std::string item = ToLowerText(raw);
        std::int32_t from = 0;
        std::int32_t to = 0;
        bool usable = true;
        // For the three words the upper end stays 0. Pages count from 1, so the plain range test
        // in SelectPages cannot match them by accident.
        if (item == "last") from = kPageLast;
        else if (item == "odd") from = kPageOdd;
        else if (item == "even") from = kPageEven;
        else {
            for (char& c : item) {
                // "3+5" and "3:5" are thereby read as "3-5".
                if (c == '+' || c == ':') c = '-';
            }
            const auto dash = item.find('-');
            if (dash == std::string::npos) {
                // A single number is a range of one page: "7" gives 7 to 7.
                usable = ReadWholeNumber(item, from) && ReadWholeNumber(item, to);
            } else if (item == "-") {
                // This has to be tested before the leading dash, because "-" also has its dash at
                // 0 and would then be read as a missing number. The other open forms follow: "-5"
                // is 1 to 5, and "5-" is 5 to kPageMax.
                from = 1;
                to = kPageMax;
            } else if (dash == 0) {
                from = 1;
                usable = ReadWholeNumber(item.substr(1), to);
            } else if (dash == item.size() - 1) {
                to = kPageMax;
                usable = ReadWholeNumber(item.substr(0, dash), from);
            } else {
                usable = ReadWholeNumber(item.substr(0, dash), from) && ReadWholeNumber(item.substr(dash + 1), to);
            }
        }
        // Both ends are added together or not at all, since SelectPages reads the two lists by one
        // index. An item that could not be read is dropped, even if one end was already filled.
        if (usable) {
            cPagesFrom.push_back(from);
            cPagesTo.push_back(to);
        }
    }
    return true;
}

std::int32_t PageListSpec::SelectPages(std::vector<std::int32_t>& selection, const std::vector<std::int32_t>& from,
                                       const std::vector<std::int32_t>& to, std::int32_t n) {
    selection.clear();
    // A request for page 1 alone is answered without looking at n, so it gives page 1 whatever the
    // page count is.
    if (from.size() == 1 && from[0] == 1 && to[0] == 1) {
        selection.push_back(1);
        return 1;
    }
    // Going through the pages on the outside gives them in ascending order, whatever the order of
    // the ranges, and the break keeps a page from being added twice. For "4" and "odd" with n = 5
    // the selection is 1, 3, 4, 5. An upper end of kPageMax is cut off by n.
    for (std::int32_t p = 1; p <= n; ++p) {
        for (std::size_t r = 0; r < from.size(); ++r) {
            const bool match = (from[r] == kPageLast && p == n) || (from[r] == kPageOdd && p % 2 == 1) ||
                               (from[r] == kPageEven && p % 2 == 0) || (from[r] <= p && p <= to[r]);
            if (match) {
                selection.push_back(p);
                break;
            }
        }
    }
    return static_cast<std::int32_t>(selection.size());
}

}  // namespace sv
