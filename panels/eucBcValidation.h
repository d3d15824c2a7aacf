// The embedded editor of a definition's value filter: none, a length range, a pattern the whole
// value matches, or a pattern the value starts with (BarcodeValidation.h). It shows the boxes of
// the chosen filter, keeps the length boxes within 0 to 999, and raises Changed after every
// refresh. All five values are stored whatever the filter; the boxes of other filters are hidden.
// Bound under "Barcode" in the reporting panel and directly under a definition's root inside the
// definition editor. One thread, like every control model.
#pragma once

#include "panels/ControlContainer.h"

#include <array>
#include <functional>
#include <string_view>

namespace sv {

// The pop-up commands of the pattern button, in menu order: one digit, any character, digits to
// the end, any characters to the end.
inline constexpr std::array<std::string_view, 4> kPatternSymbolCommands{"$AN", "$AA", "$ANS", "$AAS"};

class eucBcValidation : public ControlContainer {
public:
    eucBcValidation();

    // Shows the boxes of the selected filter and raises Changed.
    void Update();
    // Called, without arguments, at the end of every Update.
    void OnChanged(std::function<void()> listener) { changed_.push_back(std::move(listener)); }

    ControlField& FilterCombo() const { return *cmbBcLength_; }
    ControlField& MinLengthBox() const { return *txtBcLngMin_; }
    ControlField& MaxLengthBox() const { return *txtBcLngMax_; }
    ControlField& PatternBox() const { return *txtBcMatch_; }
    ControlField& StartBox() const { return *txtBcStart_; }

private:
    void ClampLength(ControlField& box);

    ControlField* cmbBcLength_;
    ControlField* lblFrom_;
    ControlField* txtBcLngMin_;
    ControlField* lblTo_;
    ControlField* txtBcLngMax_;
    ControlField* lblPattern_;
    ControlField* txtBcMatch_;
    ControlField* cmdList_;
    ControlField* txtBcStart_;
    std::vector<std::function<void()>> changed_;
};

}  // namespace sv
