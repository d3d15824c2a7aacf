/*
 * Turns the command line into a flat list of arguments and answers questions about it by option
 * key. Both Parse forms reset the object and send each argument through AddArgument, which stores
 * it or, for an options file, feeds the file's lines back to itself, so nested files unfold in
 * place and in order. The key questions scan the stored list at each call: Matches picks the
 * arguments and ValueOf cuts the value out.
 */
#include "shell/clsCmdLine.h"

#include "foundation/KnownFolders.h"
#include "foundation/RegularFile.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sv {

namespace {

// The most an options file may hold: far more lines than any command line has.
constexpr std::size_t kMaxOptionsFileBytes = std::size_t{1} << 20;

// A line of an options file that adds nothing: empty or blank, a comment ("#", ";", ":"), or a
// line beginning with "rem" in any letter case.
bool IsSkippedLine(const std::string& line) {
    // Blank and empty lines leave here, so front() below has a character to read.
    if (line.find_first_not_of(" \t") == std::string::npos) return true;
    const char first = line.front();
    if (first == '#' || first == ';' || first == ':') return true;
    return ToLowerAscii(line.substr(0, 3)) == "rem";
}

// The lines of an options file's text: "\n" or "\r\n" end a line; a UTF-8 byte-order mark at the
// start is no part of the first line.
std::vector<std::string> SplitLines(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // Steps over the line break, or past the end when there was none, which stops the loop; a
        // text that ends with a line break gives no extra empty line.
        start = end + 1;
    }
    return lines;
}

// The identity of a file for the self-include test: its canonical path.
std::string FileIdentity(const std::string& path) {
    std::error_code ec;
    // Links and ".." are resolved, so two spellings of one file compare equal. A failure is
    // reported in ec instead of thrown, and the path as given then serves.
    const auto canonical = std::filesystem::canonical(path, ec);
    return ec ? path : canonical.string();
}

}  // namespace

void clsCmdLine::Reset(bool bExpandIncludes) {
    bExpandIncludes_ = bExpandIncludes;
    // Leaves one empty argument, never an empty list: StoreArgument reads front() and fills this
    // slot first.
    args_.assign(1, std::string());
    includeErrors_.clear();
    openIncludes_.clear();
}

void clsCmdLine::Parse(const std::string& text, bool bExpandIncludes) {
    Reset(bExpandIncludes);
    // Judged by what was given, not by what is stored: a line that names only an options file full
    // of comments is not an empty command line.
    bEmptyCommandLine_ = IsBlank(text);
    SplitCommandLine(text);
}

void clsCmdLine::Parse(const std::vector<std::string>& args, bool bExpandIncludes) {
    Reset(bExpandIncludes);
    bEmptyCommandLine_ = args.empty();
    for (const std::string& arg : args) AddArgument(arg);
}

void clsCmdLine::SplitCommandLine(const std::string& text) {
    for (const std::string& arg : SplitArgumentText(text)) AddArgument(arg);
}

void clsCmdLine::AddArgument(const std::string& arg) {
    // Lines of an options file come through here too, which is how one file can include another.
    if (bExpandIncludes_ && arg.size() > 3 && IsOptionToken(arg) && (arg[1] == 'i' || arg[1] == 'I')) {
        ExpandOptionsFile(arg);
        return;
    }
    StoreArgument(arg);
}

void clsCmdLine::StoreArgument(const std::string& arg) {
    // While the first slot is empty it is written over instead of a new one being added: "" then
    // "a" leaves just "a", but "a", "", "b" keeps all three.
    if (!args_.front().empty()) args_.emplace_back();
    args_.back() = StripEnclosingQuotes(arg);
}

void clsCmdLine::ExpandOptionsFile(const std::string& arg) {
    const std::string name = StripEnclosingQuotes(TrimBlanks(arg.substr(2)));
    // A folder is passed on to the read below, which takes regular files only and gives a reason,
    // rather than being reported as not found.
    const std::string path = IsExistingFolder(name) ? name : FindFile(name);
    if (path.empty()) {
        includeErrors_.push_back("Options file not found: " + name);
        return;
    }
    const std::string identity = FileIdentity(path);
    // Compared with the files still open, not with all files read: a file named twice in a row is
    // expanded twice, while a file that leads back to itself (a, b, a) is refused and the rest
    // goes on.
    if (std::find(openIncludes_.begin(), openIncludes_.end(), identity) != openIncludes_.end()) {
        includeErrors_.push_back("Options file includes itself: " + path);
        return;
    }
    // Read only when it is a regular file: a FIFO would hold the start, a device give endless
    // or no lines.
    std::string text, why;
    if (!ReadRegularFile(path, text, why, kMaxOptionsFileBytes)) {
        includeErrors_.push_back("Options file cannot be read: " + path + ": " + why);
        return;
    }
    openIncludes_.push_back(identity);
    for (const std::string& line : SplitLines(std::move(text))) {
        // Each line is one argument as it stands, blanks included; it is not split again.
        if (!IsSkippedLine(line)) AddArgument(line);
    }
    openIncludes_.pop_back();
}

std::string clsCmdLine::FindFile(const std::string& name) {
    if (name.empty()) return "";
    if (IsExistingFile(name)) return name;
    if (name.front() == '/') return "";
    const std::string inProgramFolder = AppFolder() + name;
    return IsExistingFile(inProgramFolder) ? inProgramFolder : "";
}

bool clsCmdLine::IsOptionToken(const std::string& arg) {
    return !arg.empty() && arg.front() == '-';
}

std::vector<std::string> clsCmdLine::NonOptions() const {
    std::vector<std::string> out;
    std::copy_if(args_.begin(), args_.end(), std::back_inserter(out),
                 [](const std::string& a) { return !IsOptionToken(a); });
    return out;
}

std::vector<std::string> clsCmdLine::Options() const {
    std::vector<std::string> out;
    std::copy_if(args_.begin(), args_.end(), std::back_inserter(out), IsOptionToken);
    return out;
}

bool clsCmdLine::Matches(const std::string& arg, const std::string& lowerKey) const {
    // The key must already be in lower case, as Find and FindKeys make it. The length test drops
    // an argument shorter than the key; an empty key matches every option.
    return IsOptionToken(arg) && arg.size() >= lowerKey.size() + 1 &&
           ToLowerAscii(arg.substr(1, lowerKey.size())) == lowerKey;
}

std::string clsCmdLine::ValueOf(const std::string& arg, const std::string& key) const {
    // Needs an argument that Matches accepted: substr throws when its start lies past the end.
    // "-c" alone with the key "c" gives "".
    return StripEnclosingQuotes(TrimBlanks(arg.substr(1 + key.size())));
}

std::vector<int> clsCmdLine::FindKeys(const std::string& key) const {
    const std::string lowerKey = ToLowerAscii(key);
    std::vector<int> out;
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (Matches(args_[i], lowerKey)) out.push_back(static_cast<int>(i));
    }
    return out;
}

int clsCmdLine::Find(const std::string& key) const {
    const std::string lowerKey = ToLowerAscii(key);
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (Matches(args_[i], lowerKey)) return static_cast<int>(i);
    }
    return -1;
}

std::string clsCmdLine::GetString(const std::string& key, const std::string& def) const {
    const int i = Find(key);
    // An option that is present with nothing after its key gives "", not def.
    return i < 0 ? def : ValueOf(args_[static_cast<std::size_t>(i)], key);
}

std::vector<std::string> clsCmdLine::GetStrings(const std::string& key) const {
    std::vector<std::string> out;
    for (const int i : FindKeys(key)) out.push_back(ValueOf(args_[static_cast<std::size_t>(i)], key));
    return out;
}

std::int32_t clsCmdLine::GetLong(const std::string& key, std::int32_t def) const {
    double value = 0;
    if (!IsNumericText(GetString(key, ""), &value)) return def;
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value);  // to even on a half, like CLng
    // Put as a negated range test so that a NaN, which fails every comparison, also gives def;
    // casting a value outside the range would be undefined.
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) return def;
    return static_cast<std::int32_t>(rounded);
}

bool clsCmdLine::GetBool(const std::string& key, bool def) const {
    // Presence alone decides and the text after the key is not read: "-p0" gives true for "p".
    return IsPresent(key) ? true : def;
}

namespace {

// The arguments the process was started with, without the program's own name, exactly as
// the system keeps them.
std::vector<std::string> ProcessArguments() {
    // A NUL ends each argument there, so reading up to NUL keeps blanks, quotes and line breaks
    // inside an argument.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    // When the file could not be read there is nothing to erase, and Parse then sees an empty
    // command line.
    if (!args.empty()) args.erase(args.begin());
    return args;
}

}  // namespace

const clsCmdLine& gCmdLine() {
    // A local static is made once even when several threads ask first together; the lambda lets it
    // be parsed and still be const afterwards.
    static const clsCmdLine instance = [] {
        clsCmdLine cmdLine;
        cmdLine.Parse(ProcessArguments(), true);
        return cmdLine;
    }();
    return instance;
}

}  // namespace sv
