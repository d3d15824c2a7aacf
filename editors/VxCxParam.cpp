/*
 * Splits parameter lists into name and value pairs and either sets them on an image object or
 * overlays them on another list. Both public list operations read their items through the same
 * splitter, so names are trimmed and values stay untouched in each. Applying collects the problems
 * as text and raises them together after the last item.
 */
#include "editors/VxCxParam.h"

#include "foundation/CFmtStr.h"
#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"
#include "platform/vexilon/objects/VxCxImage.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sv {

namespace {

// The items of a list in order, values exactly as written.
std::vector<std::pair<std::string, std::string>> Items(const std::string& list) {
    CFmtStr parsed;
    parsed.bNoTrim = true;
    parsed.SetStr(list);
    std::vector<std::pair<std::string, std::string>> items;
    std::string tag;
    for (std::int32_t i = 0; i < parsed.Count(); ++i) {
        // The last argument is 0 for the first item and 1 for the following ones, so each call
        // goes on from the one before; the item's name comes back in tag.
        std::string value = parsed.Iterate("", tag, i == 0 ? 0 : 1);
        items.emplace_back(TrimBlanks(tag), std::move(value));
    }
    return items;
}

// Nothing unless the whole trimmed text is a number that fits 32 bits: "85" gives 85, while "",
// "8.5" and "85%" are refused.
std::optional<std::int32_t> WholeNumber(const std::string& text) {
    const std::string t = TrimBlanks(text);
    std::int32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

void SetNamedParam(vx::VxCxImage& image, const std::string& name, const std::string& value) {
    if (image.IsParam(name)) image.SetParam(name, value);
}

void ApplyImageParams(vx::VxCxImage& image, const std::string& list) {
    using Setter = void (vx::VxCxImage::*)(std::int32_t);
    std::string problems;
    bool typeMismatch = false;
    for (const auto& [name, value] : Items(list)) {
        Setter numeric = nullptr;
        if (name == "JpegQuality") numeric = &vx::VxCxImage::SetJpegQuality;
        if (name == "TiffComprBw") numeric = &vx::VxCxImage::SetTiffComprBw;
        if (name == "TiffComprColor") numeric = &vx::VxCxImage::SetTiffComprColor;
        std::string problem;
        if (numeric) {
            const auto number = WholeNumber(value);
            if (!number) {
                typeMismatch = true;
                problem = ErrorDescription(err::kTypeMismatch);
            } else {
                (image.*numeric)(*number);
                problem = image.ErrorText();
            }
        } else {
            SetNamedParam(image, name, value);
            // An unknown name was never set, so an error text held by the object would not belong
            // to this item.
            problem = image.IsParam(name) ? image.ErrorText() : std::string();
        }
        if (problem.empty()) continue;
        if (!problems.empty()) problems += "\n";
        problems += name + "[" + value + "]: " + problem;
    }
    if (!problems.empty()) {
        // A single non-numeric value decides the error number for the whole list, even when other
        // items failed for other reasons.
        RaiseError(typeMismatch ? err::kTypeMismatch : err::kGeneral, "ApplyImageParams", problems);
    }
}

std::string MergeParams(const std::string& base, const std::string& overrides) {
    if (base.empty()) return overrides;
    CFmtStr merged;
    merged.bNoTrim = true;
    merged.SetStr(base);
    // Items are set one after another, so when the overrides repeat a name the last value wins.
    for (const auto& [name, value] : Items(overrides)) merged.ReplaceS(name, value, true);
    return merged.sBuf;
}

}  // namespace sv
