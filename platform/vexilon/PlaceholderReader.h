// Barcode readers as the server hands them out until real readers are built in:
// they keep every setting a caller gives them and find nothing on any page.
#pragma once

#include "platform/vexilon/ImageHolder.h"

#include <cstdint>

namespace sv::vx {

enum class ReaderKind { OneD, DataMatrix, Pdf417, Qr };

class PlaceholderReader : public ImageHolder {
public:
    explicit PlaceholderReader(ReaderKind kind) : kind_(kind) {}

    std::int32_t Type = 0;
    std::int32_t AutoDetect1D = 0;
    std::int32_t Algorithm = 0;
    std::int32_t ValidateOptChecksum = 0;
    std::int32_t Encodings = 0;
    std::int32_t Directions = 0;
    std::int32_t DiagFlags = 0;

    ReaderKind kind() const { return kind_; }

    const automation::TypeInfo& GetTypeInfo() const override;

private:
    ReaderKind kind_;
};

}  // namespace sv::vx
