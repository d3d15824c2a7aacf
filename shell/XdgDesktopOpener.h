// The desktop's "open" action on Linux: xdg-open, started detached with the path as its one
// argument (never through a shell), so the file opens in the program the user's desktop
// associates with it. Used from the program's thread.
#pragma once

#include "reports/DesktopOpener.h"

namespace sv {

class XdgDesktopOpener final : public IDesktopOpener {
public:
    void Open(const std::string& path) override;
};

}  // namespace sv
