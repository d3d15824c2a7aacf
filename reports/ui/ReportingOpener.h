// The desktop opener of the windows' menus: what the desktop could not open is named in a box.
// The thread of the windows only.
#pragma once

#include "foundation/ui/InterfaceHelpers.h"
#include "reports/DesktopOpener.h"

#include <string>

namespace sv {

class ReportingOpener final : public IDesktopOpener {
public:
    // The desktop must outlive the opener.
    explicit ReportingOpener(IDesktopOpener& desktop) : desktop_(desktop) {}
    bool Open(const std::string& path) override {
        if (desktop_.Open(path)) return true;
        ShowOpenFailed(path);
        return false;
    }

private:
    IDesktopOpener& desktop_;
};

}  // namespace sv
