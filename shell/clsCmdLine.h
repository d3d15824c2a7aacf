// The program's command line: arguments split from a text or taken from the process's argument
// list, options files (-i) expanded in place, and questions by option key (is it present, its
// value, all its values, the arguments that are not options).
//
// Only "-" starts an option ("/home/a.svp" is a value). A key matches an option as a prefix of
// the characters after the "-", without regard to case, and the value is glued to the key:
// "-c/jobs/a.svp" has the key "c" and the value "/jobs/a.svp"; "-pxyz" matches the key "p".
//
// A clsCmdLine is a plain value: one object may be read from several threads once it is parsed;
// Parse itself must not run while another thread reads the same object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

class clsCmdLine {
public:
    clsCmdLine() = default;

    // Replaces the arguments by those of a command-line text. Arguments are separated by one blank
    // each (two blanks leave an empty argument between them); a double quote opens a stretch in
    // which blanks do not separate; a text with an odd number of double quotes yields no argument.
    // With bExpandIncludes, every -i<file> argument is replaced by the lines of that options file.
    void Parse(const std::string& text, bool bExpandIncludes);

    // The same for an argument list that is already split (a process's argv without the program).
    void Parse(const std::vector<std::string>& args, bool bExpandIncludes);

    // True when the last Parse was given nothing: a blank text or an empty argument list.
    bool IsEmptyCommandLine() const { return bEmptyCommandLine_; }

    // The problems found while options files were expanded, one line each, in the order met: a
    // file that does not exist, cannot be read, or includes itself (directly or through others).
    const std::vector<std::string>& IncludeErrors() const { return includeErrors_; }

    // The name itself when such a file exists; else the program's folder joined with the name when
    // that file exists (relative names only); else "".
    static std::string FindFile(const std::string& name);

    // A copy of the arguments in order; never empty (a command line without arguments holds one
    // empty argument).
    std::vector<std::string> Strings() const { return args_; }
    // The arguments that are not options (empty ones included), and the options, in order.
    std::vector<std::string> NonOptions() const;
    std::vector<std::string> Options() const;

    // The indexes of every argument that matches the key, and of the first one (-1 when none).
    std::vector<int> FindKeys(const std::string& key) const;
    int Find(const std::string& key) const;
    bool IsPresent(const std::string& key) const { return Find(key) >= 0; }

    // The value of the first matching option (blanks around it and one pair of enclosing double
    // quotes removed), or def when no option matches.
    std::string GetString(const std::string& key, const std::string& def) const;
    // The values of every matching option, in order.
    std::vector<std::string> GetStrings(const std::string& key) const;
    // The value as a whole number (a numeric value is rounded like a VB CLng), else def; a value
    // outside the 32-bit range also gives def.
    std::int32_t GetLong(const std::string& key, std::int32_t def) const;
    // True when an option with the key is present, else def.
    bool GetBool(const std::string& key, bool def) const;

    // Whether an argument is an option: it begins with "-".
    static bool IsOptionToken(const std::string& arg);

private:
    void Reset(bool bExpandIncludes);
    void SplitCommandLine(const std::string& text);
    void AddArgument(const std::string& arg);
    void StoreArgument(const std::string& arg);
    void ExpandOptionsFile(const std::string& arg);
    bool Matches(const std::string& arg, const std::string& lowerKey) const;
    std::string ValueOf(const std::string& arg, const std::string& key) const;

    std::vector<std::string> args_{std::string()};
    bool bExpandIncludes_ = false;
    bool bEmptyCommandLine_ = true;
    std::vector<std::string> includeErrors_;
    std::vector<std::string> openIncludes_;  // options files being read, outermost first
};

// The process's command line, parsed with options files expanded; made on first use from the
// arguments the process was started with (the program's own name left out). It stays process-wide
// on purpose: it belongs to the process, not to a run, and nothing changes it after it is made.
const clsCmdLine& gCmdLine();

}  // namespace sv
