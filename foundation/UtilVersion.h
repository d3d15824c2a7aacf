// The short version text of an executable: three numbers (major.minor.revision). The
// program's own version comes from the build; other files give what their version
// information holds, which for files on Linux is as a rule nothing ("").
#pragma once

#include <string>

namespace sv {

// What the version information of a file holds; each value is "" until read.
struct VersionInfo {
    std::string fileVersionText;      // the "FileVersion" text, "," read as ".", blanks removed
    std::string fixedFileVersion;     // four numbers joined by "."
    std::string fixedProductVersion;  // four numbers joined by "."
};

// Reads the version information of the file into info (emptied first); false when the file
// has none. The program's own executable has the version of this build.
bool ReadVersionInfo(const std::string& path, VersionInfo& info);

// The version text shaped from what was read: the file version text, else the fixed file
// version, else the fixed product version, passed through ShapeVersionText.
std::string VersionTextFromInfo(const VersionInfo& info);

// Empty pieces between "." are dropped; three pieces are joined; of four pieces a.b.c.d,
// a.b.c when c is above 100, else a.b.d; any other count gives the text unchanged.
// A third of four pieces that is not a whole number raises error 13 "Type mismatch".
std::string ShapeVersionText(const std::string& text);

// The version text of the file at path. An empty path is first replaced, in the caller's
// variable too, by the program's own executable path. A path where no file exists gives the
// program's own major.minor.revision.
std::string GetFileVersionString(std::string& path);
std::string GetFileVersionString(const std::string& path);

// The path of the running executable.
std::string ProgramExecutablePath();

}  // namespace sv
