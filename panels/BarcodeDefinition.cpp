/*
 * Turns the answers about one barcode definition into a list of reader settings, and supplies
 * those answers for a document definition. There the definition's type code is looked up in the
 * type table, whose entry names one query and a symbology; the matching query gets that symbology
 * and the others get 0. As readers come from non-zero answers, a document definition leads to one
 * reader at most.
 */
#include "panels/BarcodeDefinition.h"

namespace sv {

namespace {

vx::ReaderSettings OneDReader(std::int32_t type, std::int32_t directions) {
    vx::ReaderSettings reader;
    reader.kind = vx::BarcodeReaderKind::OneD;
    reader.type = type;
    reader.directions = directions;
    return reader;
}

// A matrix reader gets no symbology mask: its kind selects the code, and all encodings are
// allowed.
vx::ReaderSettings MatrixReader(vx::BarcodeReaderKind kind, std::int32_t directions) {
    vx::ReaderSettings reader;
    reader.kind = kind;
    reader.encodings = vx::enc::kAll;
    reader.directions = directions;
    return reader;
}

}  // namespace

std::vector<vx::ReaderSettings> DefinitionReaderSettings(const IBarcodeDefinition& definition, const std::string& root,
                                                         const SharedReaders& shared) {
    std::vector<vx::ReaderSettings> readers;
    const std::int32_t directions = definition.GetDirections(root);
    if (shared.oneD) {
        const std::int32_t plain = definition.Get1DType(root, false, false);
        const bool autoDetect = definition.isAutoDetect(root);
        if (plain != 0 || autoDetect) {
            readers.push_back(OneDReader(plain, directions));
            // Auto-detection is set on the plain reader alone; the other 1-D readers keep the
            // default of their settings.
            readers.back().autoDetect1D = autoDetect;
        }
        // The order of these rows is the order of the readers. The plain pair, false and false, is
        // left out because it was asked above, together with auto-detection.
        const struct {
            bool basic;
            bool checksum;
        } variants[] = {{true, false}, {false, true}, {true, true}};
        for (const auto& variant : variants) {
            const std::int32_t type = definition.Get1DType(root, variant.basic, variant.checksum);
            if (type == 0) continue;
            readers.push_back(OneDReader(type, directions));
            // The bit is added with OR, so algorithm bits set by default stay. The basic query
            // with checksum gets both this bit and the checksum validation.
            if (variant.basic) readers.back().algorithm |= vx::kAlgoCode39Basic;
            if (variant.checksum) readers.back().validateOptChecksum = vx::kValidateAll;
        }
        for (const std::int32_t type : {definition.GetPostalType(root), definition.GetPatchType(root)}) {
            if (type != 0) readers.push_back(OneDReader(type, directions));
        }
    }
    if (shared.pdf417 && definition.isPDF417(root)) readers.push_back(MatrixReader(vx::BarcodeReaderKind::Pdf417, directions));
    if (shared.dataMatrix && definition.isDataMatrix(root)) {
        readers.push_back(MatrixReader(vx::BarcodeReaderKind::DataMatrix, directions));
    }
    if (shared.qr && definition.isQR(root)) readers.push_back(MatrixReader(vx::BarcodeReaderKind::Qr, directions));
    return readers;
}

// Each constructor sets one of the two pointers, so when loaded_ is null, settings_ is the one to
// read. Neither object is owned, and the one given must outlive this object.
BarcodeSettings DocumentDefinitionAnswers::Definition(const std::string& root) const {
    return loaded_ != nullptr ? loaded_->Definition(root) : BarcodeSettings::Load(*settings_, root);
}

// A code the table lacks gives a null entry and so 0. For an entry with the query Postal,
// GetPostalType gets its symbology, while GetPatchType and the four 1-D queries get 0.
std::int32_t DocumentDefinitionAnswers::Answer(const std::string& root, BarcodeQuery query) const {
    const BarcodeTypeInfo* type = FindBarcodeType(Definition(root).type);
    return type != nullptr && type->query == query ? type->symbology : 0;
}

std::int32_t DocumentDefinitionAnswers::Get1DType(const std::string& root, bool basic, bool checksum) const {
    // The four flag pairs map to four different queries, so at most one of them gets a non-zero
    // answer for a given type.
    const BarcodeQuery query = basic ? (checksum ? BarcodeQuery::BasicChecksum : BarcodeQuery::Basic)
                                     : (checksum ? BarcodeQuery::Checksum : BarcodeQuery::Plain);
    return Answer(root, query);
}

std::int32_t DocumentDefinitionAnswers::GetPostalType(const std::string& root) const {
    return Answer(root, BarcodeQuery::Postal);
}

std::int32_t DocumentDefinitionAnswers::GetPatchType(const std::string& root) const {
    return Answer(root, BarcodeQuery::Patch);
}

// The type table is not consulted, so a definition whose type leads to no reader still answers
// with its orientation.
std::int32_t DocumentDefinitionAnswers::GetDirections(const std::string& root) const {
    return Definition(root).orientation;
}

// With this fixed answer the plain reader is made just for a non-zero mask.
bool DocumentDefinitionAnswers::isAutoDetect(const std::string&) const {
    return false;
}

// The symbology serves only as a yes or no here, so a table entry for this query must carry a
// non-zero one to be noticed. The same holds for the two methods below.
bool DocumentDefinitionAnswers::isPDF417(const std::string& root) const {
    return Answer(root, BarcodeQuery::Pdf417) != 0;
}

bool DocumentDefinitionAnswers::isDataMatrix(const std::string& root) const {
    return Answer(root, BarcodeQuery::DataMatrix) != 0;
}

bool DocumentDefinitionAnswers::isQR(const std::string& root) const {
    return Answer(root, BarcodeQuery::Qr) != 0;
}

}  // namespace sv
