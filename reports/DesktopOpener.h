// The desktop's "open" action: a file handed to it is shown by the program the user's desktop
// associates with it (a text viewer for the exceptions dump, an XML viewer for a results file).
// The shell supplies the real one; tests give a fake that records what it was asked to open.
#pragma once

#include <string>

namespace sv {

class IDesktopOpener {
public:
    virtual ~IDesktopOpener() = default;
    // Opens the file or folder in a normal window; false when the desktop could not be asked to
    // (the path is gone, no opener could be started). The caller tells the user.
    virtual bool Open(const std::string& path) = 0;
};

}  // namespace sv
