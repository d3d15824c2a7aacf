// The script's Err object: Number, Description, Source, HelpFile, HelpContext, Clear and
// Raise over the engine's error state.
#pragma once

#include "platform/automation/Dispatch.h"

namespace sv::vbs {

class Engine;

class ErrObject : public automation::DispatchObject {
public:
    explicit ErrObject(Engine& engine) : engine_(engine) {}
    const automation::TypeInfo& GetTypeInfo() const override;
    Engine& engine() { return engine_; }

private:
    Engine& engine_;
};

}  // namespace sv::vbs
