// The Barcode Flags panel: diagnostic flags added to every reader the session builds. It is
// registered but never offered in the option tree and none of its controls is bound, so its boxes
// stay cleared and Configure leaves a reader's flags as they are unless a view checks a box.
// One thread, like every control model.
#pragma once

#include "panels/OptionPanel.h"
#include "platform/vexilon/barcodes/ReaderSettings.h"

namespace sv {

class oucBarcodeFlags : public OptionPanel {
public:
    oucBarcodeFlags();

    // Hides the developer controls, sets "Max DM Errors" to "0" and clears every check box.
    void AfterLoad() override;
    // ORs the flags of the checked boxes into the reader's DiagFlags; nothing without a reader.
    void Configure(vx::ReaderSettings* reader) const;
};

}  // namespace sv
