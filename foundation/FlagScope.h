// A flag set for the life of a scope (a guard against re-entry, a "busy" mark): it is set when
// the object is made and gets back the value it had when the object goes.
#pragma once

namespace sv {

class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = previous_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace sv
