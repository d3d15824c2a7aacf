// The checks of the name-template editor, without a window: a template of three parts (folder,
// file name, extension) expanded on the sample data and checked, part by part and macro by
// macro, giving the error line, the result lines and whether the template may be taken. Paths
// are Linux paths: an expanded folder must be absolute; "\" is read as "/". The result path is
// held to 256 characters (output folders are often shared with Windows) and each name in it to
// 255 bytes.
// Works on the macro table and context it is given; one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sv {

class clsMacros;

inline constexpr const char* kValidText = "******** VALID **********";
inline constexpr const char* kSourceDataErrors =
    "Errors in source data (see Results below).  Correct errors to validate entries.";
inline constexpr std::size_t kMaxResultPath = 256;
inline constexpr std::size_t kMaxNameBytes = 255;

// One template part as its macro text box holds it.
struct TemplatePart {
    std::string text;   // the part's template
    std::string cList;  // the macros and commands the box offers
    bool shown = true;  // the box is shown (it has a text or a list)
};

struct TemplateCheckInput {
    TemplatePart folder;
    TemplatePart file;
    TemplatePart ext;
    bool bIsVal = false;          // the file-mode rules of document names apply
    std::int32_t fileMode = 0;    // Doc\FileMode for those rules
};

struct TemplateCheckResult {
    std::string error;   // the error line, kValidText when valid
    std::string result;  // the result path, or the problems found one a line
    std::string path;    // the expanded result path
    bool valid = false;
};

// The text, a line break and the line; either alone when the other is empty.
std::string AppendLine(const std::string& text, const std::string& line);

// The trimmed parts joined with "|" (always three parts).
std::string GetTemplateText(const TemplateCheckInput& input);

// Whether the template names a file (the file box offers macros or holds text).
bool IsFileTemplate(const TemplateCheckInput& input);

// The check lines of one part's macros ("Folder", "File" or "Extension"): each known macro that
// expands to nothing, or to an invalid folder or file name, gives a line (and the value below
// it); an unknown token gives "Macro <m> in <part> : Unknown Macro."; unknown macros of the
// table's token list give the single line "_Unknown Macros: " and them.
std::string CheckTemplateMacros(clsMacros& table, const std::string& text, const std::string& partName);

// Expands and checks the template. buildSample points the table's context at the sample data
// and returns lines for the result (called once the template has no unknown macro and a folder).
TemplateCheckResult ValidateTemplate(clsMacros& table, const TemplateCheckInput& input,
                                     const std::function<std::string()>& buildSample);

// The value a macro token shows on the current context: expanded twice, unknown macros kept.
std::string ExpandTwice(clsMacros& table, const std::string& text);

// A token of the table's token list ("BcValue|u", "InpFile|x") written as a template writes it
// ("BcValue:u").
std::string TokenAsWritten(const std::string& token);

}  // namespace sv
