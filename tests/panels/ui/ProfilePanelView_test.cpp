// The Profile panel's view and the document-mode picture: clicks set the three settings through
// the model, the model's coupling and enabling show in the buttons, and the picture follows.
#include "panels/ui/ProfilePanelView.h"

#include "panels/ControlBinder.h"
#include "panels/ProfileShow.h"
#include "panels/oucProfile.h"
#include "panels/ui/ProfilePicture.h"
#include "panels/ui/ProfileShowWindow.h"
#include "tests/panels/PanelFixture.h"
#include "tests/panels/ui/ViewTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace sv {
namespace {

// Clicks the buttons the user sees and reads the resulting codes from the model's combo controls
// for mode, second barcode and filing. The model applies the rules that tie these together, and
// the buttons must then show the outcome. The picture window is reached through the view, opens on
// request and follows later clicks. The remaining tests do without the fixture: they compare the
// pictures of all keys and save screenshots of panels and pictures.
class ProfilePanelViewTest : public ::testing::Test {
protected:
    ProfilePanelViewTest() : model_(settings_.services), view_(model_) {
        view_.resize(640, 480);
        view_.show();
    }
    // Buttons of a group are named by control name, underscore and index, so ("optProfile", 1)
    // finds "optProfile_1". The joined string is a temporary that lives until the end of the full
    // expression, long enough for the lookup.
    QRadioButton* Option(const char* name, int index) {
        return test::FindIn<QRadioButton>(view_, (std::string(name) + "_" + std::to_string(index)).c_str());
    }
    void Click(QAbstractButton* button) { test::ClickButton(button); }
    std::string Code(const char* combo) const { return model_.Control(combo).ValueText(); }

    test::PanelSettings settings_;
    oucProfile model_;
    ProfilePanelView view_;
};

TEST_F(ProfilePanelViewTest, ClicksStoreTheProfileAndShowTheRules) {
    auto* separate = test::FindIn<QCheckBox>(view_, "chkSeparate");
    EXPECT_TRUE(Option("optProfile", 0)->isChecked());
    EXPECT_FALSE(separate->isEnabled());
    Click(Option("optProfile", 1));
    EXPECT_EQ(Code("cmbMode"), "101");
    // Asserted, since the next click needs an enabled box. The box is available for profile option
    // 1 only, not for 0 or 2.
    ASSERT_TRUE(separate->isEnabled());
    // This click clears the box: 101 is the mode with it checked and 102 the mode with it
    // unchecked.
    Click(separate);
    EXPECT_EQ(Code("cmbMode"), "102");
    Click(Option("optProfile", 2));
    EXPECT_EQ(Code("cmbMode"), "103");
    EXPECT_FALSE(separate->isEnabled());

    // The second barcode's role and the folder choice are coupled in the model.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Option("optSecond", i)->isEnabled()) << i;
    // Turning the second barcode on moves its code from 101 to 102 and opens the role buttons,
    // which were disabled until now.
    Click(Option("optBarcodes", 1));
    EXPECT_EQ(Code("cmbSecondaryBc"), "102");
    EXPECT_TRUE(Option("optSecond", 2)->isEnabled());
    // Role 2 sets the second barcode to 104 and also forces filing mode 103, so the user's own
    // folder choice is locked.
    Click(Option("optSecond", 2));
    EXPECT_EQ(Code("cmbSecondaryBc"), "104");
    EXPECT_EQ(Code("cmbFilingMode"), "103");
    EXPECT_FALSE(Option("optFolderBc", 0)->isEnabled());
    EXPECT_FALSE(Option("optFolderBc", 1)->isEnabled());
    // Going back to one barcode undoes the coupling: both codes return to 101 and the folder
    // choice opens again.
    Click(Option("optBarcodes", 0));
    EXPECT_EQ(Code("cmbSecondaryBc"), "101");
    EXPECT_EQ(Code("cmbFilingMode"), "101") << "the folder option then selected";
    EXPECT_TRUE(Option("optFolderBc", 0)->isEnabled());
    EXPECT_TRUE(Option("optSecond", 2)->isChecked()) << "a disabled role keeps its selection";
}

TEST_F(ProfilePanelViewTest, ALoadedProjectSetsTheButtons) {
    // The two values disagree on purpose: file mode 103 calls for second barcode 104, but the file
    // says 102. After loading, the file mode must win.
    const XmlDoc doc = OpenXml(
        "<Sortivo><Root><Doc><Profile>102</Profile><FileMode>103</FileMode><SecondaryBc>102</SecondaryBc></Doc>"
        "</Root></Sortivo>",
        true);
    settings_.project.loadingConfig = true;
    ASSERT_TRUE(LoadSettingsFromDoc(model_, doc, kProjectRootPath));
    // Lowered before AfterLoad, which runs once all the fields are in place.
    settings_.project.loadingConfig = false;
    model_.AfterLoad();
    EXPECT_TRUE(Option("optProfile", 1)->isChecked());
    EXPECT_FALSE(test::FindIn<QCheckBox>(view_, "chkSeparate")->isChecked());
    EXPECT_TRUE(Option("optSecond", 2)->isChecked()) << "file mode 103 forces the Folder ID role";
    EXPECT_EQ(Code("cmbSecondaryBc"), "104");
    EXPECT_FALSE(Option("optFolderBc", 0)->isEnabled());
}

TEST_F(ProfilePanelViewTest, ThePictureFollowsTheProfile) {
    Click(test::FindIn<QPushButton>(view_, "cmdIllustrate"));
    ProfileShowWindow* picture = view_.Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_TRUE(picture->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(picture->windowFlags().testFlag(Qt::Tool));
    // No option has been clicked yet, so title and key describe the default profile.
    EXPECT_EQ(picture->windowTitle(), "Document Mode: Rename, one folder");
    EXPECT_EQ(picture->Key(), "PF_RenFilOneVal");
    // Fetched once and kept, so the later check proves that its name follows the window title and
    // is not fixed when the interface is made.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picture);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window) << "a screen reader finds it among the windows";
    EXPECT_EQ(accessible->text(QAccessible::Name), "Document Mode: Rename, one folder");
    // The profile comes first because it enables the check box; the click on that box then gives
    // mode 102.
    Click(Option("optProfile", 1));
    Click(test::FindIn<QCheckBox>(view_, "chkSeparate"));
    EXPECT_EQ(picture->windowTitle(), "Document Mode: Separate across input files, one folder");
    EXPECT_EQ(accessible->text(QAccessible::Name), "Document Mode: Separate across input files, one folder");
    // The role button is disabled until the second barcode is on, so these two clicks cannot be
    // swapped.
    Click(Option("optBarcodes", 1));
    Click(Option("optSecond", 1));
    EXPECT_EQ(picture->Key(), "PF_ColFilAltVal") << "a role change shows at once";
    EXPECT_EQ(picture->windowTitle(), "Document Mode: Separate across input files, one folder, alternative barcode");
    EXPECT_FALSE(test::FindIn<QLabel>(*picture, "lblDescription")->text().isEmpty());

    // A missing selection: no picture and no words.
    picture->Update(ProfilePictureKey(0, 101, 101));
    EXPECT_EQ(picture->windowTitle(), "Document Mode");
    EXPECT_FALSE(test::FindIn<QLabel>(*picture, "imgProfile")->isVisible());
    EXPECT_TRUE(test::FindIn<QLabel>(*picture, "lblDescription")->text().isEmpty());

    view_.hide();
    EXPECT_FALSE(picture->isVisible()) << "opening another panel hides the picture";
}

TEST(ProfilePictureTest, EveryKeyHasItsOwnPicture) {
    std::set<qint64> seen;  // the pictures by the hash of their pixels
    for (const std::string& key : ProfilePictureKeys()) {
        const QImage picture = ProfilePicture(key);
        // Stops here on a null picture, which has no pixels to hash.
        ASSERT_FALSE(picture.isNull()) << key;
        // A set keeps equal values once, so two keys drawn alike would leave it smaller than the
        // list of keys.
        seen.insert(static_cast<qint64>(qHashBits(picture.constBits(), static_cast<size_t>(picture.sizeInBytes()))));
    }
    EXPECT_EQ(seen.size(), ProfilePictureKeys().size()) << "no two modes share a picture";
    // A key that is not in the list gives a null picture and no substitute.
    EXPECT_TRUE(ProfilePicture("PF_mXXFilOneVal").isNull());
}

TEST(ScreensTest, ProfilePanel) {
    // The second and third rows differ only in the check box, which gives one picture for each of
    // the two separate modes.
    const struct {
        const char* shot;
        int profile;
        bool startsWithBarcode;
    } profiles[] = {{"profile-panel-rename", 0, true},
                    {"profile-panel-separate", 1, true},
                    {"profile-panel-separate-continued", 1, false},
                    {"profile-panel-sort", 2, true}};
    for (const auto& p : profiles) {
        test::PanelSettings settings;
        oucProfile model(settings.services);
        // The model is set up before the view is made, so the view must show these states from the
        // start.
        model.Control("optProfile", p.profile).SetOptionValue(true);
        model.Control("chkSeparate").SetCheckState(p.startsWithBarcode ? kChecked : kUnchecked);
        // Here the second barcode gets role 2 as well, so the picture includes the locked folder
        // choice.
        if (p.profile == 2) {
            model.Control("optBarcodes", 1).SetOptionValue(true);
            model.Control("optSecond", 2).SetOptionValue(true);
        }
        ProfilePanelView view(model);
        view.resize(640, 480);
        EXPECT_TRUE(test::SaveScreenshot(view, p.shot));
    }
}

TEST(ScreensTest, ProfilePicture) {
    // The keys are given to the window directly, without a panel or model, and each has a window
    // of its own.
    for (const char* key : {"PF_RenFilOneVal", "PF_SepDirTwoVal", "PF_ColFilAltVal", "PF_SrtDirFidVal"}) {
        ProfileShowWindow window;
        window.Update(key);
        EXPECT_TRUE(test::SaveScreenshot(window, std::string("profile-picture-") + key));
    }
}

}  // namespace
}  // namespace sv
