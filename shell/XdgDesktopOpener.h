// The desktop's "open" action on Linux: xdg-open, started detached with the path as its one
// argument (never through a shell), so the file opens in the program the user's desktop
// associates with it. A path that does not exist or an xdg-open that cannot be started is a
// failure; what the started xdg-open then does is the desktop's affair. Used from the program's
// thread.
#pragma once

#include "reports/DesktopOpener.h"

namespace sv {

class XdgDesktopOpener final : public IDesktopOpener {
public:
    bool Open(const std::string& path) override;
};

}  // namespace sv
