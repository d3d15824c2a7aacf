#include "platform/vexilon/barcodes/SymbologyOwn.h"

#include "platform/vexilon/barcodes/HitFilters.h"
#include "platform/vexilon/barcodes/PatchCode.h"
#include "platform/vexilon/barcodes/PostalCodes.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/barcodes/TwoOfFiveAirline.h"

#include <algorithm>

namespace sv::vx {

namespace {

// Rows apart that a scan looks at: symbols are taller than a few of these (the short bars
// of Postnet, 0.05 inch, the lowest).
int RowStep(double dpi) { return dpi >= 250 ? 3 : 2; }

// Rows scanned between two questions to the stop hook.
constexpr int kRowsBetweenStopChecks = 64;

// Lying patch bars are named as read from the top of the page: a patch read up the page
// reads backwards (1 and 6, 3 and T swap; 2 and 4 read the same both ways).
void PatchReadDownwards(BarcodeHit& h) {
    if (h.rotation != rot::k270 && h.rotation != rot::k180) return;
    static const std::string from = "1623T4", to = "612T34";
    const auto at = from.find(h.text);
    if (at != std::string::npos) h.text = h.data = std::string(1, to[at]);
    h.rotation = h.rotation == rot::k270 ? rot::k90 : rot::k0;
}

}  // namespace

std::vector<BarcodeHit> ReadOwnSymbologies(const GreyPage& page, const OwnReadOptions& o, ReadingContext& context) {
    const bool patch = o.types & sym::kPatch;
    const bool airline = o.types & sym::kAirline25;
    PostalWanted postal;
    postal.postnet = o.types & sym::kPostnet;
    postal.planet = o.types & (sym::kPostnet | sym::kPlanet);
    postal.royalMail = o.types & (sym::kFourState | sym::kRoyalMail);
    postal.intelligentMail = o.types & (sym::kFourState | sym::kIntelligentMail);
    postal.australiaPost = o.types & (sym::kFourState | sym::kAustraliaPost);
    postal.keepCheck = o.rawData;
    const bool anyPostal = postal.postnet || postal.planet || postal.royalMail || postal.intelligentMail ||
                           postal.australiaPost;

    std::vector<BarcodeHit> found;
    // Postal codes are read on the page at its quarter turns (within a few degrees of each).
    if (anyPostal) found = ReadPostalCodes(page, postal, o.horizontal, o.vertical, context);
    if (!patch && !airline) return found;

    const int rowStep = RowStep(o.dpi);
    std::vector<DarkRun> dark;
    for (const ScanView& sv : ScanViews(page, o.horizontal, o.vertical, o.skewed, context)) {
        std::vector<RowHit> rows;
        for (int y = 0; y < sv.view.height; y += rowStep) {
            if (y % kRowsBetweenStopChecks < rowStep) context.CheckStop();
            const std::vector<Run> runs = RowRuns(sv.view, y, dark);
            if (runs.size() < 8) continue;
            if (patch) DecodePatchRow(runs, y, o.dpi, rows);
            if (airline) DecodeAirline25Row(runs, y, rows);
        }
        std::vector<RowHit> patches, others;
        for (RowHit& r : rows) (r.type == sym::kPatch ? patches : others).push_back(std::move(r));
        std::vector<BarcodeHit> hits = GroupRowHits(sv, std::move(patches), 3 * rowStep, 3, [&](const RowGroup& g) {
            return IsPatchShape(g, rowStep, o.dpi);
        });
        for (BarcodeHit& h : GroupRowHits(sv, std::move(others), 3 * rowStep, 2)) hits.push_back(std::move(h));
        for (BarcodeHit& h : hits) {
            if (h.type == sym::kPatch) PatchReadDownwards(h);
            if (h.type == sym::kAirline25) {
                const bool checked = h.text.size() > 1 &&
                                     Mod10CheckDigit(h.text.substr(0, h.text.size() - 1)) == h.text.back() - '0';
                if (o.validateOptional && !checked) continue;
                if (o.validateOptional && !o.rawData) h.text.pop_back();
                h.data = h.text;
            }
            // A symbol seen again in a later view (a skewed one) is the same symbol.
            const bool seen = std::any_of(found.begin(), found.end(), [&](const BarcodeHit& f) {
                return f.type == h.type && f.text == h.text && RectsMeet(f.rect, h.rect);
            });
            if (!seen) found.push_back(std::move(h));
        }
    }
    return found;
}

}  // namespace sv::vx
