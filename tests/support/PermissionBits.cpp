/*
 * Makes file permission bits count for a thread whose capabilities would override them, as root's
 * do. PermissionBitsHold lowers the two capabilities for its lifetime, DropPermissionOverride
 * gives them up for good, and PermissionDeniedToReaders tries a file under a hold. FolderMode sets
 * a folder's mode and leaves it at 0700 when it ends.
 */
#include "tests/support/PermissionBits.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace sv::test {

namespace {

constexpr unsigned kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool GetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionBitsHold::PermissionBitsHold() {
    __user_cap_data_struct data[2]{};
    if (!GetCaps(data) || (data[0].effective & kOverride) == 0) return;
    effective_ = data[0].effective;
    // The permitted set keeps both bits, which is what lets the destructor raise them again.
    data[0].effective &= ~kOverride;
    changed_ = SetCaps(data);
}

PermissionBitsHold::~PermissionBitsHold() {
    __user_cap_data_struct data[2]{};
    if (!changed_ || !GetCaps(data)) return;
    data[0].effective = effective_;
    SetCaps(data);
}

void DropPermissionOverride() {
    // Cutting the bounding set as well keeps a later exec from granting them back.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    __user_cap_data_struct data[2]{};
    if (!GetCaps(data)) return;
    data[0].effective &= ~kOverride;
    data[0].permitted &= ~kOverride;
    data[0].inheritable &= ~kOverride;
    SetCaps(data);
}

FolderMode::FolderMode(std::string folder, unsigned mode) : folder_(std::move(folder)) {
    ::chmod(folder_.c_str(), static_cast<mode_t>(mode));
}

FolderMode::~FolderMode() { ::chmod(folder_.c_str(), S_IRWXU); }

bool PermissionDeniedToReaders(const std::string& path) {
    const PermissionBitsHold hold;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // errno is read before the hold's destructor makes its own system calls; a missing file gives
    // ENOENT and so false.
    return errno == EACCES;
}

}  // namespace sv::test
