// The Barcodes panel of Barcode Reporting seen through its widgets: auto-detection and the
// exclusive groups as the user clicks, the values a project stores, and the value filter editor
// (the boxes of each filter, the length clamping, the pattern symbols of the menu).
#include "panels/ui/BarcodeReadPanelView.h"

#include "panels/BarcodeTypes.h"
#include "panels/oucBarcodeRead.h"
#include "panels/ui/BarcodeValidationView.h"
#include "processing/MacroCatalogue.h"
#include "tests/panels/PanelFixture.h"
#include "tests/panels/ui/ViewTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace sv {
namespace {

// Widget object names, not the keys a project stores. These types are covered by auto-detection,
// so their boxes are disabled while it is on.
constexpr const char* kAutoDetected[] = {"Code39", "Code128", "Codabar", "Ucc128", "Code93",
                                         "i25",    "UPCA",    "UPCE",    "EAN8",   "EAN13"};
// Narrower readings of Code 39 and I2/5. They are disabled during auto-detection too, but unlike
// the boxes above they also lose their check when it is switched on.
constexpr const char* kVariants[] = {"Code39Basic", "Code39BasicCsum", "Code39Csum", "i25Csum"};

// Starts each test from a newly constructed model with no project loaded, and shows the view so
// that clicks and visibility checks work. Clicks go through the real check boxes, and the tests
// compare the widgets with the model behind them.
class BarcodeReadPanelViewTest : public ::testing::Test {
protected:
    BarcodeReadPanelViewTest() {
        PanelViewServices services;
        // Pattern menus are recorded instead of opened, so a test can look at the request without
        // a popup waiting for the user.
        services.showMacroMenu = [this](const MacroMenuRequest& request) { menus_.push_back(request); };
        view_ = std::make_unique<BarcodeReadPanelView>(model_, services);
        view_->resize(720, 560);
        view_->show();
    }
    template <class W>
    W* Find(const char* name) {
        return test::FindIn<W>(*view_, name);
    }
    QCheckBox* Box(const char* name) { return Find<QCheckBox>(name); }
    void Click(const char* name) { test::ClickButton(Box(name)); }

    test::PanelSettings settings_;
    // Built from the services of settings_ and used by view_, so it has to stay declared between
    // the two. That order also destroys the view before the model.
    oucBarcodeRead model_{settings_.services};
    std::vector<MacroMenuRequest> menus_;
    std::unique_ptr<BarcodeReadPanelView> view_;
};

TEST_F(BarcodeReadPanelViewTest, ANewProjectAutoDetectsAndDisablesWhatAutoDetectionCovers) {
    EXPECT_TRUE(Box("AutoDetect")->isChecked());
    for (const char* name : kAutoDetected) {
        EXPECT_FALSE(Box(name)->isEnabled()) << name;
        EXPECT_FALSE(Box(name)->isChecked()) << name;
    }
    for (const char* name : kVariants) EXPECT_FALSE(Box(name)->isEnabled()) << name;
    for (const char* name : {"Iata25", "Code32"}) {
        EXPECT_FALSE(Box(name)->isEnabled()) << name;
        EXPECT_FALSE(Box(name)->isChecked()) << name;
    }
    // Types outside auto-detection stay selectable while it is on.
    for (const char* name : {"PDF417", "DataMatrix", "QR", "Patch", "Postnet", "IntelMail", "Bpo", "Austral"}) {
        EXPECT_TRUE(Box(name)->isEnabled()) << name;
    }
    EXPECT_EQ(Find<QComboBox>("cmbOrientation")->currentText(), "Any Angle");
    EXPECT_EQ(Find<QComboBox>("cmbOrientation")->count(), 4);
    EXPECT_EQ(Find<QComboBox>("cmbBcLength")->currentText(), "None");
    for (const char* hidden : {"txtBcLngMin_", "txtBcLngMax_", "txtBcMatch_", "txtBcStart_"}) {
        EXPECT_FALSE(Find<QLineEdit>(hidden)->isVisible()) << hidden;
    }
    EXPECT_EQ(Box("Iata25")->text(), "Airline(IATA) 2/5");
    EXPECT_EQ(Box("Code39BasicCsum")->toolTip(), "Read Code39 Basic with checksum");

    // The box starts checked, so this click switches auto-detection off and everything it had
    // disabled must become available.
    Click("AutoDetect");
    for (const char* name : kAutoDetected) EXPECT_TRUE(Box(name)->isEnabled()) << name;
    for (const char* name : kVariants) EXPECT_TRUE(Box(name)->isEnabled()) << name;
    EXPECT_TRUE(Box("Iata25")->isEnabled());
    EXPECT_TRUE(Box("Code32")->isEnabled());
}

TEST_F(BarcodeReadPanelViewTest, ExclusiveGroupsAndTheBoxesTheyOverlap) {
    Click("AutoDetect");
    Click("Code39");
    // Checking Code39Basic takes the check from Code39, as the two belong to one group. It also
    // disables Code32 for as long as it stays checked.
    Click("Code39Basic");
    EXPECT_TRUE(Box("Code39Basic")->isChecked());
    EXPECT_FALSE(Box("Code39")->isChecked()) << "one box of the Code 39 group";
    EXPECT_FALSE(Box("Code32")->isEnabled());
    // A second click unchecks the box and leaves the whole group empty. That is how these differ
    // from radio buttons, where one choice always remains.
    Click("Code39Basic");
    EXPECT_TRUE(Box("Code32")->isEnabled());
    for (const char* name : {"Code39", "Code39Basic", "Code39Csum", "Code39BasicCsum"}) {
        EXPECT_FALSE(Box(name)->isChecked()) << name;
    }

    Click("Iata25");
    EXPECT_TRUE(Box("Iata25")->isChecked());
    Click("i25");
    // The I2/5 pair excludes each other, so i25Csum takes over from i25. Iata25, checked before
    // them, ends up both cleared and disabled.
    Click("i25Csum");
    EXPECT_TRUE(Box("i25Csum")->isChecked());
    EXPECT_FALSE(Box("i25")->isChecked());
    EXPECT_FALSE(Box("Iata25")->isChecked()) << "Airline 2/5 is not read beside I2/5";
    EXPECT_FALSE(Box("Iata25")->isEnabled());

    // Auto-detection leaves a box it covers checked, and clears the variants.
    Click("Code128");
    // Switches auto-detection back on with Code128 and i25Csum checked, one box of each kind: the
    // first keeps its check but is locked, the second is cleared.
    Click("AutoDetect");
    EXPECT_TRUE(Box("Code128")->isChecked());
    EXPECT_FALSE(Box("Code128")->isEnabled());
    EXPECT_FALSE(Box("i25Csum")->isChecked());
}

TEST_F(BarcodeReadPanelViewTest, TheProjectKeepsTheStoredKeyNames) {
    Click("AutoDetect");
    Click("Code39BasicCsum");
    Click("Iata25");
    Click("QR");
    test::Choose(Find<QComboBox>("cmbOrientation"), 1);
    settings_.SaveFrom(model_);
    const clsXmlSettings& stored = settings_.reader;
    EXPECT_EQ(stored.GetString("Barcode\\Autodetect", "?"), "0");
    // The stored key is spelled with CSum while the widget is named Code39BasicCsum, and the box
    // Iata25 is stored as Airline25. Aligning either name with the other would lose the setting in
    // existing projects.
    EXPECT_EQ(stored.GetString("Barcode\\Code39BasicCSum", "?"), "1");
    EXPECT_EQ(stored.GetString("Barcode\\Airline25", "?"), "1");
    EXPECT_EQ(stored.GetString("Barcode\\QR", "?"), "1");
    EXPECT_EQ(stored.GetString("Barcode\\Orientation", "?"), "1");
    // Read back through the model from the saved settings. Iata25 is checked as well, yet the
    // expected type is Code 39 alone.
    EXPECT_EQ(model_.Get1DType("Barcode", true, true), vx::sym::kCode39);
    EXPECT_TRUE(model_.isQR("Barcode"));
}

TEST_F(BarcodeReadPanelViewTest, EachFilterShowsItsBoxes) {
    QComboBox* filter = Find<QComboBox>("cmbBcLength");
    // An assertion that stops the test, because the loop below uses the list index to pick the row
    // of the table.
    ASSERT_EQ(filter->count(), 4);
    const struct {
        const char* item;
        bool length;
        bool pattern;
        bool start;
    } cases[] = {
        {"None", false, false, false},
        {"Length In Range:", true, false, false},
        {"Starts with Pattern", false, false, true},
        {"Pattern Match", false, true, false},
    };
    for (int index = 0; index < 4; ++index) {
        const auto& c = cases[index];
        SCOPED_TRACE(c.item);
        test::Choose(filter, index);
        EXPECT_EQ(filter->currentText(), c.item);
        EXPECT_EQ(Find<QLineEdit>("txtBcLngMin_")->isVisible(), c.length);
        EXPECT_EQ(Find<QLineEdit>("txtBcLngMax_")->isVisible(), c.length);
        EXPECT_EQ(Find<QLabel>("lblFrom")->isVisible(), c.length);
        // One label serves both pattern filters, while each of them has a text box of its own. The
        // symbol button belongs to Pattern Match alone.
        EXPECT_EQ(Find<QLabel>("lblPattern")->isVisible(), c.pattern || c.start);
        EXPECT_EQ(Find<QLineEdit>("txtBcMatch_")->isVisible(), c.pattern);
        EXPECT_EQ(Find<QToolButton>("cmdList")->isVisible(), c.pattern);
        EXPECT_EQ(Find<QLineEdit>("txtBcStart_")->isVisible(), c.start);
    }
    // The pattern boxes ask for the system's fixed font; which face the machine gives for it (and
    // whether its fonts mark that face fixed-pitch) is the machine's.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const char* box : {"txtBcMatch_", "txtBcStart_"}) {
        const QFont font = Find<QLineEdit>(box)->font();
        EXPECT_EQ(font.families(), fixed.families()) << box;
        EXPECT_EQ(font.styleHint(), fixed.styleHint()) << box;
        EXPECT_NE(font.families(), QApplication::font().families()) << box << ": not the window's font";
    }
}

TEST_F(BarcodeReadPanelViewTest, LengthBoxesHoldANumberFrom0To999) {
    test::Choose(Find<QComboBox>("cmbBcLength"), 1);
    QLineEdit* from = Find<QLineEdit>("txtBcLngMin_");
    // Letters are dropped, so 12a gives 12, and anything above the range becomes 999. A lone x
    // gives 0, while a box that was only cleared stays empty: empty is a value of its own and is
    // not turned into 0.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"12a", "12"}, {"1000", "999"}, {"x", "0"}, {"", ""}, {"70000", "999"}};
    for (const auto& c : cases) {
        // Without clearing, the keys of one case would be added to the result of the one before.
        from->clear();
        QTest::keyClicks(from, QString::fromUtf8(c.typed));
        EXPECT_EQ(from->text().toStdString(), c.shown) << c.typed;
        // The model must hold the corrected text, not what was typed.
        EXPECT_EQ(model_.ValidationCtrl().MinLengthBox().Text(), c.shown) << c.typed;
    }
}

TEST_F(BarcodeReadPanelViewTest, ThePatternMenuOffersTheFourSymbolsAndTheirCharactersLandInThePattern) {
    test::Choose(Find<QComboBox>("cmbBcLength"), 3);
    QLineEdit* pattern = Find<QLineEdit>("txtBcMatch_");
    QTest::keyClicks(pattern, "AB");
    test::ClickButton(Find<QToolButton>("cmdList"));
    ASSERT_EQ(menus_.size(), 1U);
    // The request names the box that is to receive the chosen symbol, so the menu itself need not
    // know which panel opened it.
    EXPECT_EQ(menus_[0].box, pattern);
    EXPECT_EQ(menus_[0].list, "<$AN><$AA><$ANS><$AAS>");
    // What the menu's "Any number" and "Characters to the end" commands put into the box.
    pattern->insert(QString::fromStdString(AnyNumberChar()));
    pattern->insert(QString::fromStdString(CharsToEndChar()));
    EXPECT_EQ(model_.ValidationCtrl().PatternBox().Text(), "AB" + AnyNumberChar() + CharsToEndChar());
    for (const std::string& symbol : {AnyNumberChar(), AnyCharChar(), NumbersToEndChar(), CharsToEndChar()}) {
        EXPECT_TRUE(pattern->toolTip().contains(QString::fromStdString(symbol))) << symbol;
    }
}

TEST(ScreensTest, BarcodeReportingPanel) {
    test::PanelSettings settings;
    oucBarcodeRead model(settings.services);
    // Auto-detection is on in a new model. It is switched off first so that the picture shows the
    // boxes enabled.
    model.Control("AutoDetect").SetCheckState(kUnchecked);
    model.Control("Code128").SetCheckState(kChecked);
    model.Control("QR").SetCheckState(kChecked);
    BarcodeReadPanelView view(model, {});
    view.resize(720, 520);
    view.show();
    EXPECT_TRUE(test::SaveScreenshot(view, "barcodes-reporting-panel"));
}

TEST(ScreensTest, ValidationEditorForEachFilter) {
    test::PanelSettings settings;
    oucBarcodeRead model(settings.services);
    eucBcValidation& validation = model.ValidationCtrl();
    // All boxes are filled once, before the loop. Changing the filter then only decides which of
    // these values the view shows.
    validation.MinLengthBox().SetText("6");
    validation.MaxLengthBox().SetText("12");
    validation.PatternBox().SetText("INV" + AnyNumberChar() + AnyNumberChar() + NumbersToEndChar());
    validation.StartBox().SetText("PO-" + AnyCharChar());
    const char* shots[] = {"validation-none", "validation-length", "validation-starts-with", "validation-pattern"};
    for (int index = 0; index < 4; ++index) {
        // The filter index also picks the file name, so the shots follow the order of the filter
        // list. Each pass builds a new view over the same validation model.
        validation.FilterCombo().SetListIndex(index);
        BarcodeValidationView view(validation, {});
        view.resize(560, 40);
        view.show();
        EXPECT_TRUE(test::SaveScreenshot(view, shots[index]));
    }
}

}  // namespace
}  // namespace sv
