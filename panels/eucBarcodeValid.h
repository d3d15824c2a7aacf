// The embedded editor of one barcode definition of a document project: its user-defined fields,
// its value filter, its type and its orientation, bound directly under the definition's root
// (Barcode1, Barcode2). It raises its change event when the type or orientation changes and when
// the filter changes. A stored type the list does not offer is kept when it is 101 ("NONE"): the
// list then shows that item, so a secondary barcode that is not used stays so through a save.
// One thread, like every control model.
#pragma once

#include "panels/ChangeListeners.h"
#include "panels/PanelServices.h"
#include "panels/ControlContainer.h"
#include "panels/eucBcNameCombo.h"
#include "panels/eucBcValidation.h"

#include <functional>
#include <vector>

namespace sv {

class eucBarcodeValid : public ControlContainer {
public:
    explicit eucBarcodeValid(PanelServices& services);

    // Rebuilds the type list (with "NONE" first unless nType is 1) and the orientation list, and
    // selects the first item of each.
    void FillComboType(std::int32_t nType);
    // Enables the orientation and raises the change event.
    void Update();
    void AfterLoad() { names_->AfterLoad(); }
    void BeforeSave() { names_->BeforeSave(); }
    eucBcNameCombo& NamesCtrl() const { return *names_; }
    eucBcValidation& ValidationCtrl() const { return *validation_; }

    // A listener of the change event for as long as the editor; one for as long as the subscription.
    void OnChanged(std::function<void()> listener) { changed_.Add(std::move(listener)); }
    [[nodiscard]] ChangeListeners::Subscription SubscribeChanged(std::function<void()> listener) {
        return changed_.Subscribe(std::move(listener));
    }
    std::size_t ChangeListenerCount() const { return changed_.Count(); }

    ControlField& TypeCombo() const { return *cmbBarcodeType_; }
    ControlField& OrientationCombo() const { return *cmbOrientation_; }

private:
    eucBcNameCombo* names_;
    eucBcValidation* validation_;
    ControlField* cmbBarcodeType_;
    ControlField* cmbOrientation_;
    ChangeListeners changed_;
};

}  // namespace sv
