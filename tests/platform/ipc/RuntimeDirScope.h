// Points XDG_RUNTIME_DIR at another folder (or unsets it) for one test, and back afterwards.
#pragma once

#include <cstdlib>
#include <string>

namespace sv::ipc {

class RuntimeDirScope {
public:
    explicit RuntimeDirScope(const char* value) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        if (value != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ~RuntimeDirScope() {
        if (old_.empty()) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        }
    }
    RuntimeDirScope(const RuntimeDirScope&) = delete;
    RuntimeDirScope& operator=(const RuntimeDirScope&) = delete;

private:
    std::string old_;
};

}  // namespace sv::ipc
