// The document-mode picture's key: parts from the profile's codes, the keys with a picture.
#include "panels/ProfileShow.h"

#include "panels/ProjectDocument.h"
#include "panels/oucProfile.h"

#include <gtest/gtest.h>

#include <set>

namespace sv {
namespace {

// A key is PF_ and four parts of three letters, one for each code in the order of the struct: 100,
// 101, 101, 101 gives Ren, Fil, One and Val. An unknown code gives a small letter for its place
// and XX, so mode 0 becomes mXX and the other parts stay as they are.
TEST(ProfilePictureKeyTest, PartsComeFromTheCodes) {
    const struct {
        std::int32_t mode, filing, secondary, separation;
        const char* key;
    } cases[] = {
        {100, 101, 101, 101, "PF_RenFilOneVal"},
        {102, 101, 101, 101, "PF_ColFilOneVal"},
        {103, 102, 103, 101, "PF_SrtDirAltVal"},
        {101, 103, 104, 101, "PF_SepDirFidVal"},
        {101, 102, 102, 105, "PF_SepDirTwoBln"},
        {101, 102, 102, 103, "PF_SepDirTwoIdx"},
        {0, 101, 101, 101, "PF_mXXFilOneVal"},
        {100, 0, 101, 101, "PF_RenfXXOneVal"},
        {100, 101, 105, 101, "PF_RenFilbXXVal"},
        {100, 101, 101, 104, "PF_RenFilOnesXX"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfilePictureKey(c.mode, c.filing, c.secondary, c.separation), c.key);
    }
    // A key with such a part can be built but has no picture, and its description is empty.
    EXPECT_FALSE(HasProfilePicture("PF_mXXFilOneVal"));
    EXPECT_EQ(ProfileModeDescription("PF_mXXFilOneVal"), "");
}

TEST(ProfilePictureKeyTest, TwentyEightKeysEachWithWords) {
    const std::vector<std::string>& keys = ProfilePictureKeys();
    // The set drops repeated keys, so 28 counts the different ones.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 28U);
    for (const char* listed : {"PF_RenDirFidVal", "PF_ColFilAltVal", "PF_SrtFilTwoVal", "PF_SepDirOneVal"}) {
        EXPECT_TRUE(HasProfilePicture(listed)) << listed;
    }
    EXPECT_FALSE(HasProfilePicture("PF_RenFilFidVal")) << "a Folder ID page always names folders";
    for (const std::string& key : keys) EXPECT_NE(ProfileModeDescription(key), "") << key;
}

// The window's title says the mode in words; every key gets its own.
TEST(ProfilePictureKeyTest, TitlesInWords) {
    // One and an unknown part add no words: PF_mXXFilOneVal leaves just Document Mode.
    const struct {
        const char* key;
        const char* title;
    } cases[] = {
        {"PF_RenFilOneVal", "Document Mode: Rename, one folder"},
        {"PF_SepFilAltVal", "Document Mode: Separate, one folder, alternative barcode"},
        {"PF_ColDirTwoVal", "Document Mode: Separate across input files, folders by barcode, two barcodes"},
        {"PF_SrtDirFidVal", "Document Mode: Assemble, folders by Folder ID page"},
        {"PF_mXXFilOneVal", "Document Mode"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProfileModeTitle(c.key), c.title) << c.key;
    std::set<std::string> titles;
    for (const std::string& key : ProfilePictureKeys()) titles.insert(ProfileModeTitle(key));
    // Two keys with the same title would make the set smaller than the list.
    EXPECT_EQ(titles.size(), ProfilePictureKeys().size());
}

TEST(ProfilePictureKeyTest, FollowsTheProfilePanel) {
    ProjectContext project;
    PanelServices services;
    services.project = &project;
    oucProfile profile(services);
    EXPECT_EQ(ProfilePictureKey(profile), "PF_RenFilOneVal");
    // The four changes are judged together: the mode becomes Col, the filing Dir and the secondary
    // part Fid, while the separation part is still Val.
    profile.Control("optProfile", 1).SetOptionValue(true);
    profile.Control("chkSeparate").SetCheckState(kUnchecked);
    profile.Control("optBarcodes", 1).SetOptionValue(true);
    profile.Control("optSecond", 2).SetOptionValue(true);
    EXPECT_EQ(ProfilePictureKey(profile), "PF_ColDirFidVal");
    profile.Control("cmbMode").SetListIndex(-1);
    // Clearing the selection changes the mode part alone; the other three stay.
    EXPECT_EQ(ProfilePictureKey(profile), "PF_mXXDirFidVal") << "no selection counts as code 0";
}

}  // namespace
}  // namespace sv
