// The script's Err object: Number, Description, Source, HelpFile, HelpContext, Clear and
// Raise.
#pragma once

#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <string>

namespace sv::vbs {

// Holds the error state itself; the engine sets it when On Error Resume Next catches an
// error and clears it at On Error statements.
class ErrObject : public automation::DispatchObject {
public:
    const automation::TypeInfo& GetTypeInfo() const override;
    void Clear() {
        number = 0;
        helpContext = 0;
        source.clear();
        description.clear();
        helpFile.clear();
    }

    std::int32_t number = 0;
    std::string source;
    std::string description;
    std::string helpFile;
    std::int32_t helpContext = 0;
};

}  // namespace sv::vbs
