#include "platform/vexilon/codecs/PdfPageBoxes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace sv::vx {

namespace {

constexpr PdfRect kLetterBox{0, 0, 612, 792};
// The page tree above a page is walked this far at most (a damaged tree may loop).
constexpr int kMaxBoxTreeDepth = 64;

std::optional<double> PdfBoxNumber(QPDFObjectHandle item) {
    if (item.isNumber()) {
        const double value = item.getNumericValue();
        if (std::isfinite(value)) return value;
        return std::nullopt;
    }
    // A sign with no digits: the renderer reads the number 0, qpdf keeps the token as a string.
    if (item.isString() && item.getStringValue() == "-") return 0.0;
    return std::nullopt;
}

bool BoxHasArea(const PdfRect& box) { return box[2] > box[0] && box[3] > box[1]; }

// The box the key gives the page, its own or its nearest ancestor's that the renderer reads.
std::optional<PdfRect> InheritedPageBox(QPDFObjectHandle page, const char* key) {
    std::set<QPDFObjGen> seen;
    QPDFObjectHandle node = page;
    for (int depth = 0; depth < kMaxBoxTreeDepth && node.isDictionary(); ++depth) {
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
        if (std::optional<PdfRect> box = ReadPdfBox(node.getKey(key))) return box;
        node = node.getKey("/Parent");
    }
    return std::nullopt;
}

PdfRect ClipBoxTo(PdfRect box, const PdfRect& media) {
    box[0] = std::clamp(box[0], media[0], media[2]);
    box[2] = std::clamp(box[2], media[0], media[2]);
    box[1] = std::clamp(box[1], media[1], media[3]);
    box[3] = std::clamp(box[3], media[1], media[3]);
    return box;
}

// The value holds that box already, as four numbers in order.
bool HoldsBox(QPDFObjectHandle value, const PdfRect& box) {
    if (!value.isArray() || value.getArrayNItems() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = value.getArrayItem(i);
        if (!item.isNumber() || item.getNumericValue() != box[static_cast<std::size_t>(i)]) return false;
    }
    return true;
}

QPDFObjectHandle PdfBoxArray(const PdfRect& box) {
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(box[0], box[1], box[2], box[3]));
}

// What the page shows for the key now (its own value, else an ancestor's).
QPDFObjectHandle StoredPageBox(QPDFObjectHandle page, const char* key) {
    std::set<QPDFObjGen> seen;
    QPDFObjectHandle node = page;
    for (int depth = 0; depth < kMaxBoxTreeDepth && node.isDictionary(); ++depth) {
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
        if (node.hasKey(key)) return node.getKey(key);
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

}  // namespace

std::optional<PdfRect> ReadPdfBox(QPDFObjectHandle value) {
    if (!value.isArray() || value.getArrayNItems() != 4) return std::nullopt;
    PdfRect box{};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> number = PdfBoxNumber(value.getArrayItem(i));
        if (!number) return std::nullopt;
        box[static_cast<std::size_t>(i)] = *number;
    }
    if (box == PdfRect{}) return std::nullopt;
    if (box[0] > box[2]) std::swap(box[0], box[2]);
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    return box;
}

PdfPageBoxes EffectivePdfPageBoxes(QPDFObjectHandle page) {
    PdfPageBoxes boxes;
    boxes.media = InheritedPageBox(page, "/MediaBox").value_or(kLetterBox);
    if (!BoxHasArea(boxes.media)) boxes.media = kLetterBox;
    PdfRect crop = InheritedPageBox(page, "/CropBox").value_or(boxes.media);
    if (crop[2] - crop[0] > boxes.media[2] - boxes.media[0]) crop[0] = boxes.media[0], crop[2] = boxes.media[2];
    if (crop[3] - crop[1] > boxes.media[3] - boxes.media[1]) crop[1] = boxes.media[1], crop[3] = boxes.media[3];
    crop = ClipBoxTo(crop, boxes.media);
    boxes.crop = BoxHasArea(crop) ? crop : boxes.media;
    return boxes;
}

void NormalizePdfPageBoxes(QPDFObjectHandle page) {
    if (!page.isDictionary()) return;
    const PdfPageBoxes boxes = EffectivePdfPageBoxes(page);
    if (!HoldsBox(StoredPageBox(page, "/MediaBox"), boxes.media)) page.replaceKey("/MediaBox", PdfBoxArray(boxes.media));
    QPDFObjectHandle crop = StoredPageBox(page, "/CropBox");
    // No CropBox anywhere: the renderer takes the MediaBox, as it should.
    if (!(crop.isNull() && boxes.crop == boxes.media) && !HoldsBox(crop, boxes.crop))
        page.replaceKey("/CropBox", PdfBoxArray(boxes.crop));
    for (const char* key : {"/BleedBox", "/TrimBox", "/ArtBox"}) {
        if (!page.hasKey(key)) continue;
        QPDFObjectHandle value = page.getKey(key);
        const std::optional<PdfRect> box = ReadPdfBox(value);
        const PdfRect clipped = box ? ClipBoxTo(*box, boxes.media) : PdfRect{};
        if (!box || !BoxHasArea(clipped)) page.removeKey(key);
        else if (!HoldsBox(value, clipped)) page.replaceKey(key, PdfBoxArray(clipped));
    }
}

}  // namespace sv::vx
