// The field editor of the field names editor: the extraction rule of one barcode field (whole
// value, substring, delimited field, index on presence) with the row of values of the chosen
// type. Its values travel as a NameTemplate document (BcNamesDocument.h); docInit holds its
// design-time values, from which a new field starts. Its change event runs on every edit.
// One thread, like every control model.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "panels/ControlContainer.h"

#include <functional>
#include <string>
#include <vector>

namespace sv {

// Extraction types (NameEntry Type).
inline constexpr std::int32_t kFieldAllData = 101;
inline constexpr std::int32_t kFieldSubstring = 102;
inline constexpr std::int32_t kFieldDelimited = 103;
inline constexpr std::int32_t kFieldIndex = 104;

class eucBcName : public ControlContainer {
public:
    eucBcName();

    // Shows the row of the selected type.
    void Update();
    // Puts the field identity into its box.
    void SetID(const std::string& newId);
    // The design-time values as a NameTemplate document, made at creation.
    const XmlDoc& docInit() const { return docInit_; }

    // Called without arguments on every edit; an edit made while it runs raises nothing more.
    void OnChanged(std::function<void()> listener) { changed_.push_back(std::move(listener)); }

    // The buttons "from the first" (start 1) and "to the last" (length 0).
    void FromTheFirst();
    void ToTheLast();

    ControlField& TypeCombo() const { return *cmbType_; }

private:
    void RaiseChanged();
    void BoxChanged(ControlField& box, std::int32_t min, std::int32_t max);

    ControlField* cmbType_;
    ControlField* txtStart_;
    ControlField* txtLength_;
    XmlDoc docInit_;
    std::vector<std::function<void()>> changed_;
    bool raising_ = false;
};

}  // namespace sv
