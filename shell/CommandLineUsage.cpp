/*
 * Supplies the program's usage help and version line as finished strings. Both end with a line
 * feed, so a caller can print them as they are without adding a break.
 */
#include "shell/CommandLineUsage.h"

#include "shell/AppVersionText.h"

namespace sv {

// One fixed text, not built from the options the program accepts: an option that is added, renamed
// or dropped must be edited here by hand, in the synopsis at the top as well as in the list below
// it.
std::string UsageText() {
    return "Usage: sortivo -c<project> -p [-f<file or folder>]... [-e<error file>] [-r<results file>]\n"
           "       sortivo -c<project> -sx [-f<folder>]... [-sr[<status file>]] [-sv] [-n<pipe name>]\n"
           "       sortivo [-ui | -c<project> -uc | -c<project> -uy|-ux|-up|-um [-f<file or folder>]...] [-sh]\n"
           "       sortivo -sl\n"
           "\n"
           "Turns scanned pages (TIFF, PDF, JPEG) into named documents and reports by their barcodes.\n"
           "An option's value is written directly after it, without a blank: -c/jobs/a.svp\n"
           "(the whole argument quoted when the value holds blanks: \"-c/my jobs/a.svp\")\n"
           "\n"
           "  -p               run one session over the input, then end\n"
           "  -sx              monitor the input folders until stopped (service commands, D-Bus)\n"
           "  -c<project>      the project (.svp) to run; without it the working configuration\n"
           "  -f<file|folder>  replaces the project's input sources; may be given several times\n"
           "  -e<file>         write the error lines to this file instead of standard error\n"
           "  -r<file>         write a copy of the session's results document\n"
           "  -n<name>         serve the status pipe of that name\n"
           "  -sr[<file>]      write the service status file; -sv adds the service details\n"
           "  -i<file>         read more options from a file, one a line\n"
           "  -h, -?, --help   print this text; --version prints the version\n"
           "\n"
           "With a window (a display is needed):\n"
           "  -ui              the main window with the working configuration and the last project\n"
           "                   (also with no options at all)\n"
           "  -uc              edit the -c project only (Start saves it)\n"
           "  -uy              open the -c project (with the -f sources) without starting\n"
           "  -ux, -up, -um    open it and start a session at once; -up ends after it with the exit\n"
           "                   code of -p, -um monitors\n"
           "  -sh              keep the window and its tray icon hidden until a show command\n"
           "  -sl              the sessions manager alone\n"
           "\n"
           "Exit codes: 0 no error, 1 the run or the command line had errors, 2 the program could not start.\n"
           "Started with options but no run option, the program stays hidden, loads nothing (not -c, -f\n"
           "or the working configuration) and serves service commands and D-Bus clients.\n"
           "See README.md for the project settings and the service commands.\n";
}

// Reuses the window title, so `--version` and the title bar cannot differ.
std::string VersionLine() {
    return GetTitleText() + "\n";
}

}  // namespace sv
