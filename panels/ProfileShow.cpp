/*
 * Turns the numeric codes of a document profile into a picture key, and such a key back into
 * words. A key is "PF_" followed by four parts of three characters, so the mode stands at offset
 * 3, the filing at 6 and the second barcode at 9. The description and the title cut the key at
 * these offsets, but only after HasProfilePicture has found it in the fixed list. A change to a
 * part's text therefore has to be made in the key builder, the list and both text functions
 * together.
 */
#include "panels/ProfileShow.h"

#include "panels/PanelControls.h"
#include "panels/oucProfile.h"

#include <algorithm>

namespace sv {

namespace {

struct Part {
    std::int32_t code;
    const char* text;
};

// The first part with the code wins. An unmatched code still gives three characters, so code 0
// with 'm' gives "mXX" and the offsets of the later parts hold.
std::string PartText(std::int32_t code, std::initializer_list<Part> parts, char missing) {
    for (const Part& part : parts) {
        if (part.code == code) return part.text;
    }
    return std::string(1, missing) + "XX";
}

}  // namespace

std::string ProfilePictureKey(std::int32_t mode, std::int32_t filing, std::int32_t secondary, std::int32_t separation) {
    // Codes 100, 101, 101 and 101 give "PF_RenFilOneVal". Filing codes 102 and 103 share "Dir", so
    // the key cannot tell them apart.
    return "PF_" + PartText(mode, {{100, "Ren"}, {101, "Sep"}, {102, "Col"}, {103, "Srt"}}, 'm') +
           PartText(filing, {{101, "Fil"}, {102, "Dir"}, {103, "Dir"}}, 'f') +
           PartText(secondary, {{101, "One"}, {102, "Two"}, {103, "Alt"}, {104, "Fid"}}, 'b') +
           PartText(separation, {{101, "Val"}, {102, "Idx"}, {103, "Idx"}, {105, "Bln"}}, 's');
}

std::string ProfilePictureKey(const oucProfile& profile) {
    return ProfilePictureKey(ComboItemData(profile.Control("cmbMode"), 0), ComboItemData(profile.Control("cmbFilingMode"), 0),
                             ComboItemData(profile.Control("cmbSecondaryBc"), 0));
}

const std::vector<std::string>& ProfilePictureKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> made;
        for (const char* mode : {"Ren", "Sep", "Col", "Srt"}) {
            for (const char* pair : {"FilOne", "FilTwo", "FilAlt", "DirOne", "DirTwo", "DirAlt", "DirFid"}) {
                made.push_back(std::string("PF_") + mode + pair + "Val");
            }
        }
        return made;
    }();
    return keys;
}

bool HasProfilePicture(const std::string& key) {
    const std::vector<std::string>& keys = ProfilePictureKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string ProfileModeDescription(const std::string& key) {
    // This check also keeps substr from throwing on a key shorter than the offsets, and lets the
    // last branch of the mode choice stand for "Srt" without testing it.
    if (!HasProfilePicture(key)) return {};
    const std::string mode = key.substr(3, 3);
    const std::string filing = key.substr(6, 3);
    const std::string second = key.substr(9, 3);
    std::string text = mode == "Ren"   ? "Rename: each input file becomes one document named by its first page's barcode"
                       : mode == "Sep" ? "Separate: a new document begins at each barcode page"
                       : mode == "Col" ? "Separate: a new document begins at each barcode page, continued across input files"
                                       : "Sort: pages of one barcode value go into one document";
    text += second == "Two"   ? "; a second barcode on that page adds data"
            : second == "Alt" ? "; a second barcode type is read where the first is missing"
            : second == "Fid" ? "; a Folder ID page names the folder"
                              : "";
    text += filing == "Fil" ? "; all documents in one folder." : "; documents in folders named by barcode values.";
    return text;
}

std::string ProfileModeTitle(const std::string& key) {
    std::string title = "Document Mode";
    if (!HasProfilePicture(key)) return title;
    const std::string mode = key.substr(3, 3);
    const std::string filing = key.substr(6, 3);
    const std::string second = key.substr(9, 3);
    title += mode == "Ren"   ? ": Rename"
             : mode == "Sep" ? ": Separate"
             : mode == "Col" ? ": Separate across input files"
                             : ": Assemble";
    // "Fid" is tested before the filing because its keys also contain "Dir": "PF_SrtDirFidVal"
    // gives "Document Mode: Assemble, folders by Folder ID page".
    title += second == "Fid" ? ", folders by Folder ID page" : filing == "Fil" ? ", one folder" : ", folders by barcode";
    title += second == "Two" ? ", two barcodes" : second == "Alt" ? ", alternative barcode" : "";
    return title;
}

}  // namespace sv
