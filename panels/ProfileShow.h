// The document-mode picture's key and words: "PF_" and four parts built from the codes of the
// profile (Doc\Profile), the filing mode (Doc\FileMode), the second barcode's role
// (Doc\SecondaryBc) and the separation (always "Barcode value" here). A code without a part, or a
// selector without a selection (code 0), gives an "XX" part: such a key has no picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

class oucProfile;

inline constexpr std::int32_t kSeparationBarcodeValue = 101;

std::string ProfilePictureKey(std::int32_t mode, std::int32_t filing, std::int32_t secondary,
                              std::int32_t separation = kSeparationBarcodeValue);
// The key of the profile panel's current selections (a combo without a selection counts as 0).
std::string ProfilePictureKey(const oucProfile& profile);
// The 28 keys that have a picture: four modes times the seven filing and second-barcode pairs
// the Profile panel can produce ("Fid" always with "Dir"), all with the separation "Val".
const std::vector<std::string>& ProfilePictureKeys();
bool HasProfilePicture(const std::string& key);
// One line that says in words what the picture of the key shows; "" for a key without picture.
std::string ProfileModeDescription(const std::string& key);
// The picture window's title in the words of the Profile panel: "Document Mode: " and the
// profile, the filing and the second barcode's role ("Document Mode: Separate, one folder,
// alternative barcode"); "Document Mode" alone for a key without picture.
std::string ProfileModeTitle(const std::string& key);

}  // namespace sv
