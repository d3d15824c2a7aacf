/*
 * Keeps a consistent choice of symbologies on screen and answers what a reporting project reads.
 * Change handlers on the boxes lead into EnableRule and AutoDetectRule, which call each other and
 * rely on inEnableRule_ to stop the loop. Questions take another path: they bypass the boxes on
 * screen, load the stored symbology values into a short-lived ReportingDefinitionAnswers and build
 * their answer from those. The directions are the exception, coming from the orientation combo.
 * The constructor has to create the controls before it collects the groups and attaches the
 * handlers.
 */
#include "panels/oucBarcodeRead.h"

#include "panels/BarcodeTypes.h"
#include "panels/PanelControls.h"


namespace sv {

namespace {

constexpr const char* kRoot = "Barcode\\";

std::string Node(std::string_view key) {
    return "Node[" + std::string(kRoot) + std::string(key) + "]";
}

// Stored with the project but read by no query; the first three exist hidden, the rest never show.
const struct {
    const char* control;
    const char* key;
} kUnreadBoxes[] = {
    {"chkInd25", "Ind25"},   {"chkDatalogic25", "Datalogic25"}, {"chkMatrix25", "Matrix25"},
    {"chkAddon2", "Addon2"}, {"chkAddon5", "Addon5"},           {"chkDL", "DL"},
};

constexpr const char* kVariantBoxes[] = {"i25Csum", "Code39Basic", "Code39BasicCsum", "Code39Csum"};

// The panel binds each box to the stored name the typed settings load it from.
constexpr bool KeysMatchSettings() {
    // Evaluated while compiling: a row added, removed or reordered in just one of the two tables
    // stops the build.
    if (kReportingSymbologies.size() != kReportingSymbologyKeys.size()) return false;
    for (std::size_t i = 0; i < kReportingSymbologies.size(); ++i) {
        if (kReportingSymbologies[i].key != kReportingSymbologyKeys[i]) return false;
    }
    return true;
}
static_assert(KeysMatchSettings());

}  // namespace

oucBarcodeRead::oucBarcodeRead(PanelServices& services)
    : OptionPanel("oucBarcodeRead", "oBarcodeRead", "Barcodes", 192, 53), services_(services) {
    AddCheckBox("AutoDetect", Node("Autodetect"), kDefaultAutoDetect ? kChecked : kUnchecked);
    for (const ReportingSymbology& box : kReportingSymbologies) AddCheckBox(std::string(box.control), Node(box.key));
    for (const auto& box : kUnreadBoxes) AddCheckBox(box.control, Node(box.key)).SetVisible(false);
    AddOther("lblOrientation");
    AddComboBox("cmbOrientation", Node("Orientation"), OrientationComboItems());
    validation_ = &AddEditor("eucBcValidation1", "Node[Barcode]", std::make_unique<eucBcValidation>());
    SelectCombosDefaultInControls(*this);

    for (const char* name : {"Code39", "Code39Basic", "Code39Csum", "Code39BasicCsum"}) code39Group_.push_back(&Control(name));
    for (const char* name : {"i25", "i25Csum"}) i25Group_.push_back(&Control(name));
    for (ControlField* box : code39Group_) box->OnChange([this](ControlField& b) { GroupClicked(b, code39Group_); });
    for (ControlField* box : i25Group_) box->OnChange([this](ControlField& b) { GroupClicked(b, i25Group_); });
    Control("AutoDetect").OnChange([this](ControlField&) { AutoDetectRule(); });
    // The handlers were not yet attached when the boxes and combos got their defaults, so the
    // rules are run once by hand.
    EnableRule();
}

void oucBarcodeRead::AfterLoad() {
    AutoDetectRule();
}

void oucBarcodeRead::GroupClicked(ControlField& box, const std::vector<ControlField*>& group) {
    if (box.CheckState() == kChecked) {
        for (ControlField* other : group) {
            if (other != &box) other->SetCheckState(kUnchecked);
        }
    }
    // Runs for a cleared box too, since clearing the last Code 39 or i25 box is what makes Code32
    // or Iata25 available again.
    EnableRule();
}

void oucBarcodeRead::AutoDetectRule() {
    const bool autoDetect = Control("AutoDetect").CheckState() == kChecked;
    for (const ReportingSymbology& box : kReportingSymbologies) {
        // This loop leaves the check marks alone, so a box can show its old choice when
        // auto-detection is turned off; the variants below lose theirs.
        if (box.autoDetected) Control(std::string(box.control)).SetEnabled(!autoDetect);
    }
    for (const char* name : kVariantBoxes) {
        Control(name).SetEnabled(!autoDetect);
        if (autoDetect) Control(name).SetCheckState(kUnchecked);
    }
    EnableRule();
}

void oucBarcodeRead::EnableRule() {
    if (inEnableRule_) return;
    inEnableRule_ = true;
    // The flag must come down on failure as well, or each later call would return at the test
    // above and the rule would be dead.
    try {
        const auto checked = [this](const char* name) { return Control(name).CheckState() == kChecked; };
        const bool autoDetect = checked("AutoDetect");
        ControlField& airline = Control("Iata25");
        // Enabled first and then perhaps disabled, so the box recovers once the cause is gone, but
        // its check mark does not: with auto-detection off, checking i25 clears and disables
        // Iata25, and clearing i25 again leaves it unchecked.
        airline.SetEnabled(true);
        if (autoDetect || checked("i25") || checked("i25Csum")) {
            airline.SetCheckState(kUnchecked);
            airline.SetEnabled(false);
        }
        ControlField& code32 = Control("Code32");
        code32.SetEnabled(true);
        bool code39 = false;
        for (const ControlField* box : code39Group_) code39 = code39 || box->CheckState() == kChecked;
        if (autoDetect || code39) {
            code32.SetCheckState(kUnchecked);
            code32.SetEnabled(false);
        }
        AutoDetectRule();
    } catch (...) {
        inEnableRule_ = false;
        throw;
    }
    inEnableRule_ = false;
}

std::int32_t ReportingDefinitionAnswers::StoredMask(BarcodeQuery query, bool onlyOne) const {
    std::int32_t mask = 0;
    for (const ReportingSymbology& box : kReportingSymbologies) {
        if (box.query != query) continue;
        const std::int32_t stored = boxes_.Stored(box.key);
        // With onlyOne a box storing 2 adds no bits, while the other queries count it as set.
        if (onlyOne ? stored == 1 : stored != 0) mask |= box.symbology;
    }
    return mask;
}

std::int32_t ReportingDefinitionAnswers::Get1DType(const std::string&, bool basic, bool checksum) const {
    // The two flags pick one of four separate sets of boxes: basic with checksum asks for
    // BasicChecksum alone and does not take in the Basic or Checksum sets.
    const BarcodeQuery query = basic ? (checksum ? BarcodeQuery::BasicChecksum : BarcodeQuery::Basic)
                                     : (checksum ? BarcodeQuery::Checksum : BarcodeQuery::Plain);
    return StoredMask(query, true);
}

std::int32_t ReportingDefinitionAnswers::GetPostalType(const std::string&) const {
    return StoredMask(BarcodeQuery::Postal, false);
}

std::int32_t ReportingDefinitionAnswers::GetPatchType(const std::string&) const {
    return StoredMask(BarcodeQuery::Patch, false);
}

std::int32_t ReportingDefinitionAnswers::GetDirections(const std::string& root) const {
    return directions_.GetDirections(root);
}

bool ReportingDefinitionAnswers::isAutoDetect(const std::string&) const {
    return boxes_.autoDetect;
}

bool ReportingDefinitionAnswers::isPDF417(const std::string&) const {
    return StoredMask(BarcodeQuery::Pdf417, false) != 0;
}

bool ReportingDefinitionAnswers::isDataMatrix(const std::string&) const {
    return StoredMask(BarcodeQuery::DataMatrix, false) != 0;
}

bool ReportingDefinitionAnswers::isQR(const std::string&) const {
    return StoredMask(BarcodeQuery::Qr, false) != 0;
}

ReportingDefinitionAnswers oucBarcodeRead::Stored() const {
    // The answers keep a reference to this panel for the directions, so the object must not
    // outlive it.
    return ReportingDefinitionAnswers(SymbologyBoxes::Load(services_.Settings()), *this);
}

std::int32_t oucBarcodeRead::Get1DType(const std::string& root, bool basic, bool checksum) const {
    return Stored().Get1DType(root, basic, checksum);
}

std::int32_t oucBarcodeRead::GetPostalType(const std::string& root) const {
    return Stored().GetPostalType(root);
}

std::int32_t oucBarcodeRead::GetPatchType(const std::string& root) const {
    return Stored().GetPatchType(root);
}

std::int32_t oucBarcodeRead::GetDirections(const std::string&) const {
    // Must not go through Stored(): the answers pass their directions question back to this
    // method, and the two would call each other without end.
    return ComboItemData(Control("cmbOrientation"), 0);
}

bool oucBarcodeRead::isAutoDetect(const std::string& root) const {
    return Stored().isAutoDetect(root);
}

bool oucBarcodeRead::isPDF417(const std::string& root) const {
    return Stored().isPDF417(root);
}

bool oucBarcodeRead::isDataMatrix(const std::string& root) const {
    return Stored().isDataMatrix(root);
}

bool oucBarcodeRead::isQR(const std::string& root) const {
    return Stored().isQR(root);
}

}  // namespace sv
