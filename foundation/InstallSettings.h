// The settings of an installation: where support requests go and the maker's web site. They
// come from a file shipped beside the program; the user's own settings may override each one.
// Empty values switch the feature off (no automatic sending, no web link).
#pragma once

#include <string>

namespace sv {

inline constexpr const char* kInstallSettingsFile = "sortivo-install.ini";
inline constexpr const char* kInstallSettingsSection = "Support";

struct InstallSettings {
    std::string supportEmailAddress;  // the support organisation's mailbox
    std::string supportSmtpServer;    // "host", "host:port", "[IPv6]" or "[IPv6]:port" (port 25 when not given)
    std::string webSiteAddress;       // the maker's web site
};

// Reads [Support] of <programFolder>/sortivo-install.ini, then lets [Support] of the user's
// product settings override each value it holds. Values are trimmed; a missing file or value
// is empty.
InstallSettings LoadInstallSettings(const std::string& programFolder);

// The same for the running program (its executable's folder).
InstallSettings LoadInstallSettings();

}  // namespace sv
