/*
 * Checks a folder, file and extension template by expanding it on sample data and reports one
 * error line, detail lines and the resulting path. ValidateTemplate drives the check: unknown
 * macros and a missing folder stop it early, then the sample is built, the parts are expanded and
 * joined, each macro is tried by itself, and the joined path is tested. The macro table is shared
 * by all steps: its UnknownMacros is read right after an expansion or a token scan, and the sample
 * has to be in its context before expanded values mean anything.
 */
#include "editors/TemplateCheck.h"

#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilIsValidFileName.h"
#include "foundation/UtilStrings.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/TemplateValidation.h"
#include "processing/clsMacros.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sv {

namespace {

constexpr const char* kLineBreak = "\n";

// The message goes into the error line only while it is empty: the first one wins.
void WriteIfFree(std::string& error, const std::string& message) {
    if (error.empty()) error = message;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += IsUtf8Lead(c) ? 1 : 0;
    return count;
}

// The text is lowered but the part is not, so the part has to be passed in lower case.
bool ContainsNoCase(const std::string& text, const std::string& part) {
    return ToLowerAscii(text).find(part) != std::string::npos;
}

// The text expanded with unknown macros kept; a failing expansion leaves the fallback.
std::string ExpandKept(clsMacros& table, const std::string& text, const std::string& fallback) {
    try {
        return table.ExpandFmt(text, "&v", false);
    } catch (const std::exception&) {
        return fallback;
    }
}

// A name of the path longer than a file system takes; "" when none.
std::string LongName(const std::string& path) {
    std::size_t start = 0;
    const std::string slashed = ToSlashPath(path);
    // The loop also takes the name after the last separator: end then equals the size, and start
    // moves past it and ends the loop.
    while (start <= slashed.size()) {
        std::size_t end = slashed.find('/', start);
        if (end == std::string::npos) end = slashed.size();
        // Counted in bytes, as file systems limit names, so 130 two-byte letters make 260 and are
        // too long.
        if (end - start > kMaxNameBytes) return slashed.substr(start, end - start);
        start = end + 1;
    }
    return {};
}

// The problem of a file template's result path, "" when none.
std::string FilePathProblem(const std::string& path) {
    // The search starts at index 2, so a colon at index 1, as in "C:/x", passes. The checks that
    // need only the text come first, and the file system is asked last.
    if (path.find(':', 2) != std::string::npos) return "Character : is not allowed in file name after 2nd position.";
    if (std::string problem = CheckPathName(path); !problem.empty()) return problem;
    if (std::string name = LongName(path); !name.empty()) return "Name is longer than 255 bytes: " + name;
    // Blanks are trimmed for this test, so a separator followed by spaces still counts as the last
    // character.
    const std::string trimmed = TrimBlanks(path);
    if (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) {
        return "Characters /or \\ can not be last in file name.";
    }
    const std::string local = ToSlashPath(path);
    if (IsExistingFolder(local)) return "File name can not be name of existing folder";
    if (IsExistingFile(local)) {
        // Opening the file is the test of whether it can be read. It is opened for reading only
        // and closed at once, so its content stays as it was; errors other than those named below
        // raise no problem.
        const int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno == EACCES || errno == EPERM) {
            return "Existing file can not be read (permission denied)";
        } else if (errno == ENAMETOOLONG || errno == EINVAL) {
            return "Invalid file name";
        }
    }
    return {};
}

// Unlike for a file, a trailing separator is accepted, since ValidateTemplate adds one to the
// folder, and an existing folder is no problem.
std::string FolderPathProblem(const std::string& path) {
    if (path.find(':', 2) != std::string::npos) return "Character : is not allowed in folder name after 2nd position.";
    if (std::string problem = CheckPathName(path); !problem.empty()) return problem;
    if (std::string name = LongName(path); !name.empty()) return "Name is longer than 255 bytes: " + name;
    return {};
}

// The check lines of one macro token; "" when it is fine.
std::string CheckMacro(clsMacros& table, const std::string& token, const std::string& partName) {
    const std::string macroText = "<" + TokenAsWritten(token) + ">";
    const std::shared_ptr<clsMacro> entry = table.Find(macroText);
    if (entry == nullptr) return "Macro " + macroText + " in " + partName + " : Unknown Macro.";
    const std::string prefix = "Macro " + macroText + "[" + entry->PopUp + "] in " + partName + " : ";
    std::string value;
    try {
        value = table.ExpandFmt(macroText, "&v", false);
        // The value of a macro may itself contain macros, so it is expanded a second time. If this
        // second step throws, value still holds the first result, and the line built in the catch
        // shows it.
        value = table.ExpandFmt(value, "&v", false);
        if (value.empty()) {
            std::string line = prefix + "Expands to empty string.";
            if (macroText.find("<b") != std::string::npos) line += " Specify correct barcode value.";
            return line;
        }
        // The macro's menu text decides the test: a folder or path value may contain separators,
        // so it is checked as a path even in the file part. Other values are checked as a file
        // name in the file part and not at all elsewhere.
        if (ContainsNoCase(entry->PopUp, "folder") || ContainsNoCase(entry->PopUp, "path")) {
            if (const std::string problem = CheckPathName(value); !problem.empty()) {
                return prefix + "Expands to invalid folder name: " + problem + kLineBreak + "   " + value;
            }
        } else if (partName == "File") {
            if (const std::string problem = CheckFileName(value); !problem.empty()) {
                return prefix + "Expands to invalid file name: " + problem + kLineBreak + "   " + value;
            }
        }
    } catch (const std::exception&) {
        return prefix + CurrentErrorAsSvError().description() + kLineBreak + "   " + value;
    }
    return {};
}

}  // namespace

std::string AppendLine(const std::string& text, const std::string& line) {
    if (line.empty()) return text;
    if (text.empty()) return line;
    return text + kLineBreak + line;
}

std::string GetTemplateText(const TemplateCheckInput& input) {
    // Both bars are written even when parts are empty, so each part keeps its place: the folder
    // "/out" alone gives "/out||".
    return TrimBlanks(input.folder.text) + "|" + TrimBlanks(input.file.text) + "|" + TrimBlanks(input.ext.text);
}

bool IsFileTemplate(const TemplateCheckInput& input) {
    return !input.file.cList.empty() || !TrimBlanks(input.file.text).empty();
}

std::string TokenAsWritten(const std::string& token) {
    std::string written = token;
    const std::size_t bar = written.find('|');
    // Only the first bar is turned back, so "x|1|2" becomes "x:1|2".
    if (bar != std::string::npos) written[bar] = ':';
    return written;
}

// Both passes keep unknown macros in the text. An exception is passed on to the caller, unlike in
// ExpandKept.
std::string ExpandTwice(clsMacros& table, const std::string& text) {
    const std::string once = table.ExpandFmt(text, "&v", false);
    return table.ExpandFmt(once, "&v", false);
}

std::string CheckTemplateMacros(clsMacros& table, const std::string& text, const std::string& partName) {
    const std::vector<std::string> tokens = GetMacroTokenList(table, text);
    // The leading underscore is a mark for ValidateTemplate, which moves such a text from the
    // detail lines into the error line.
    if (!table.UnknownMacros.empty()) return "_Unknown Macros: " + table.UnknownMacros;
    std::string lines;
    for (const std::string& token : tokens) {
        if (!token.empty() && token.front() == '$') continue;
        lines = AppendLine(lines, CheckMacro(table, token, partName));
    }
    return lines;
}

TemplateCheckResult ValidateTemplate(clsMacros& table, const TemplateCheckInput& input,
                                     const std::function<std::string()>& buildSample) {
    TemplateCheckResult out;
    std::string& error = out.error;
    std::string& result = out.result;
    try {
        for (const TemplatePart* part : {&input.folder, &input.file, &input.ext}) {
            // The expanded text is dropped; the call is made for the UnknownMacros it leaves in
            // the table. WriteIfFree keeps the first part's message.
            ExpandKept(table, part->text, {});
            if (!table.UnknownMacros.empty()) WriteIfFree(error, "Unknown macros: " + table.UnknownMacros);
        }
        if (TrimBlanks(input.folder.text).empty()) WriteIfFree(error, "Folder is not specified");

        if (error.empty()) {
            // The sample has to be built before the expansions below, which take their values from
            // it. Any line it returns counts as a detail line and so leads to an error further
            // down.
            if (buildSample) result = AppendLine(result, buildSample());
            std::string folder = ExpandKept(table, input.folder.text, {});
            AddTrailingSeparator(folder);
            const std::string file = ExpandKept(table, input.file.text, {});
            std::string ext = ExpandKept(table, input.ext.text, {});
            // The dot is optional in the template: "tif" and ".tif" both end as ".tif", and an
            // empty extension gets none.
            if (!ext.empty() && ext.front() != '.') ext.insert(0, ".");
            const bool fileTemplate = IsFileTemplate(input);
            out.path = fileTemplate ? folder + file + ext : folder;

            if (folder.empty() || folder.front() != '/') {
                WriteIfFree(error, "Expanded folder name should start with '/'");
            }
            if (out.path.find("<fidx") != std::string::npos) out.path = table.ExpandUniqueIndex(out.path);

            const std::pair<const TemplatePart*, const char*> parts[] = {
                {&input.folder, "Folder"}, {&input.file, "File"}, {&input.ext, "Extension"}};
            for (const auto& [part, name] : parts) {
                if (part->shown) result = AppendLine(result, CheckTemplateMacros(table, part->text, name));
            }
            // The text after the mark becomes the error, and result is emptied so that the path
            // can take its place below.
            if (!result.empty() && result.front() == '_') {
                error = result.substr(1);
                result.clear();
            } else {
                if (fileTemplate) {
                    if (TrimBlanks(input.file.text).empty()) WriteIfFree(error, "File is not specified");
                    if (TrimBlanks(input.ext.text).empty()) WriteIfFree(error, "Extension is not specified");
                    if (const std::string problem = FilePathProblem(out.path); !problem.empty()) {
                        WriteIfFree(error, problem);
                    }
                } else if (const std::string problem = FolderPathProblem(out.path); !problem.empty()) {
                    WriteIfFree(error, problem);
                }
                // Detail lines replace a more specific error set above, because they already tell
                // the user what is wrong.
                if (!result.empty()) error = kSourceDataErrors;
            }
        }
        // Runs only when all earlier checks passed, so its message cannot hide theirs.
        if (error.empty() && input.bIsVal) error = ValidateFileNameTemplate(table, static_cast<FileMode>(input.fileMode), GetTemplateText(input));
        if (result.empty()) result = out.path;
        // Assigned directly, so an overlong path overrides an earlier error. Characters are
        // counted here, while LongName counts bytes.
        if (CharacterCount(out.path) > kMaxResultPath) error = "Result path length is more than 256 characters";
    } catch (const std::exception&) {
        error = "Internal Error: " + CurrentErrorAsSvError().description();
        out.valid = false;
        return out;
    }
    // Taken before the success text goes into the same field; callers have to test valid, since
    // error is not empty on success either.
    out.valid = error.empty();
    if (out.valid) error = kValidText;
    return out;
}

}  // namespace sv
