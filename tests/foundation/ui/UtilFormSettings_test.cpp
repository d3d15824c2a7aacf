/*
 * Checks that a window's controls survive a save to the settings store and a load back, and which
 * controls, values and window positions are left out. A TestForm is filled and saved; single
 * values are then read straight from the store, and a load into a second or changed TestForm shows
 * what comes back. Each test uses its own application name, because the store is shared by the
 * whole run and values of one test would otherwise show up in another. The flag behind
 * gMainWindowActivated() is shared as well, so the test that changes it sets it back.
 */
#include "foundation/ui/UtilFormSettings.h"

#include "foundation/UtilRegSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sv {
namespace {

// A preferences-like window with one control of every kind, and a few that are not stored.
struct TestForm {
    // Must stay the first member: the initialisers below call Add, which passes this widget as
    // parent. The form also deletes the controls, so the plain pointers are valid only as long as
    // it lives.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QCheckBox* chkPrompt = Add<QCheckBox>("chkPrompt");
    QComboBox* cmbBinData = Add<QComboBox>("cmbBinData");
    // Both radio buttons carry the same object name; the index property set in the constructor
    // tells them apart and gives the stored names optMode0 and optMode2.
    QRadioButton* optMode0 = Add<QRadioButton>("optMode");
    QRadioButton* optMode2 = Add<QRadioButton>("optMode");
    QLineEdit* txtMonitorAge_ = Add<QLineEdit>("txtMonitorAge_");
    QLineEdit* txtMessage_ = Add<QLineEdit>("txtMessage_");
    QLineEdit* txtNotStored = Add<QLineEdit>("txtNotStored");
    QComboBox* dbcmbContact = Add<QComboBox>("dbcmbContact");
    QCheckBox* xchkExcluded = Add<QCheckBox>("xchkExcluded");

    TestForm() {
        cmbBinData->addItems({"None", "Skip binary character", "Replace with '?'", "ASCII and Hex"});
        cmbBinData->setCurrentIndex(0);
        optMode0->setProperty(kControlIndexProperty, 0);
        optMode2->setProperty(kControlIndexProperty, 2);
        optMode0->setChecked(true);
        // The list of this combo box is empty, and setCurrentText on a box that is not editable
        // only picks an existing item, so "Jo Smith" would not be taken.
        dbcmbContact->setEditable(true);
    }

    template <class W>
    W* Add(const char* name) {
        auto* w = new W(form.get());
        w->setObjectName(name);
        return w;
    }
};

// The default "<missing>" keeps a value that was never stored apart from one stored as empty text.
std::string Stored(const std::string& app, const std::string& name) {
    return GetRegSetting(app, "Configuration", name, "<missing>");
}

TEST(FormSettingsTest, ControlsRoundTripByName) {
    TestForm saved;
    saved.chkPrompt->setCheckState(Qt::PartiallyChecked);
    saved.cmbBinData->setCurrentIndex(3);
    // Radio buttons with one parent exclude each other, so this also clears optMode0, which is
    // then stored as "False".
    saved.optMode2->setChecked(true);
    saved.txtMonitorAge_->setText("abc");
    saved.txtMessage_->setText("two words\nand a line");
    saved.txtNotStored->setText("kept out");
    saved.dbcmbContact->setCurrentText("Jo Smith");
    saved.xchkExcluded->setChecked(true);
    // The empty section name stands for "Configuration", where Stored looks; the load further down
    // names that section outright.
    SaveFormSettings(saved.form.get(), "FormApp", "", "x");

    // The stored number is not Qt's own: a partial check is 1 in Qt but 2 here, and a full check
    // is stored as 1.
    EXPECT_EQ(Stored("FormApp", "chkPrompt"), "2");
    EXPECT_EQ(Stored("FormApp", "cmbBinData"), "3");
    EXPECT_EQ(Stored("FormApp", "optMode2"), "True");
    EXPECT_EQ(Stored("FormApp", "optMode0"), "False");
    EXPECT_EQ(Stored("FormApp", "txtMonitorAge_"), "abc");
    // The text with a line break is stored in another form behind the mark "@@@"; only the mark is
    // checked here, the text itself after the load.
    EXPECT_EQ(Stored("FormApp", "txtMessage_").substr(0, 3), "@@@");
    EXPECT_EQ(Stored("FormApp", "dbcmbContact"), "Jo Smith");
    EXPECT_EQ(Stored("FormApp", "txtNotStored"), "<missing>");
    EXPECT_EQ(Stored("FormApp", "xchkExcluded"), "<missing>");

    TestForm restored;
    restored.txtNotStored->setText("own");
    LoadFormSettings(restored.form.get(), "FormApp", "Configuration", "x");
    EXPECT_EQ(restored.chkPrompt->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(restored.cmbBinData->currentIndex(), 3);
    EXPECT_TRUE(restored.optMode2->isChecked());
    EXPECT_FALSE(restored.optMode0->isChecked());
    EXPECT_EQ(restored.txtMonitorAge_->text(), "abc");
    EXPECT_EQ(restored.txtMessage_->text(), "two words\nand a line");
    EXPECT_EQ(restored.dbcmbContact->currentText(), "Jo Smith");
    EXPECT_EQ(restored.txtNotStored->text(), "own");
}

TEST(FormSettingsTest, MissingAndUnusableValuesLeaveControlsAsTheyAre) {
    SaveRegSetting("FormBad", "Configuration", "cmbBinData", "7");   // outside the list
    SaveRegSetting("FormBad", "Configuration", "chkPrompt", "x");    // not a check state
    SaveRegSetting("FormBad", "Configuration", "txtMonitorAge_", "30");
    TestForm form;
    // These start values differ from those of a new TestForm, so a load that reset a control
    // instead of leaving it would be noticed.
    form.cmbBinData->setCurrentIndex(1);
    form.chkPrompt->setChecked(true);
    form.txtMessage_->setText("untouched text");
    LoadFormSettings(form.form.get(), "FormBad", "", "");
    EXPECT_EQ(form.cmbBinData->currentIndex(), 1);
    EXPECT_EQ(form.chkPrompt->checkState(), Qt::Checked);
    EXPECT_EQ(form.txtMonitorAge_->text(), "30");  // the others are still restored
    EXPECT_EQ(form.txtMessage_->text(), "untouched text");
    EXPECT_TRUE(form.optMode0->isChecked());
}

TEST(FormSettingsTest, ComboWithNothingChosenRestoresToNoChoice) {
    TestForm saved;
    saved.cmbBinData->setCurrentIndex(-1);
    SaveFormSettings(saved.form.get(), "FormNone", "", "");
    EXPECT_EQ(Stored("FormNone", "cmbBinData"), "-1");
    TestForm restored;
    // Starts from a real choice, so the -1 at the end can only come from the stored value.
    restored.cmbBinData->setCurrentIndex(2);
    LoadFormSettings(restored.form.get(), "FormNone", "", "");
    EXPECT_EQ(restored.cmbBinData->currentIndex(), -1);
}

TEST(FormSettingsTest, WindowPositionIsStoredButOnlyCentringIsApplied) {
    gMainWindowActivated() = false;
    TestForm form;
    form.form->resize(200, 100);
    form.form->move(10, 20);
    LoadFormSettings(form.form.get(), "FormPos", "", "");  // nothing stored: centred
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a screen 1024 wide starting at 0, a frame 200 wide lands at (1024 - 200) / 2 = 412.
    EXPECT_EQ(form.form->x(), screen.x() + (screen.width() - form.form->frameGeometry().width()) / 2);

    form.form->move(10, 20);
    SaveFormSettings(form.form.get(), "FormPos", "", "");
    EXPECT_EQ(Stored("FormPos", "WposLeft"), std::to_string(form.form->frameGeometry().x()));
    EXPECT_EQ(Stored("FormPos", "WposWidth"), std::to_string(form.form->frameGeometry().width()));
    // A third place, neither the stored one nor the centre, so either being applied would move the
    // window.
    form.form->move(30, 40);
    LoadFormSettings(form.form.get(), "FormPos", "", "");
    EXPECT_EQ(form.form->pos(), QPoint(30, 40));  // a stored position is not applied

    // Once the main window was activated, nothing is centred.
    gMainWindowActivated() = true;
    // Nothing is stored for this name either, as in the first load above; only the flag differs.
    TestForm later;
    later.form->move(5, 6);
    LoadFormSettings(later.form.get(), "FormPosLater", "", "");
    EXPECT_EQ(later.form->pos(), QPoint(5, 6));
    gMainWindowActivated() = false;
}

TEST(FormSettingsTest, DialogsAndMinimizedWindowsStoreControlsButNoPosition) {
    const struct {
        const char* app;
        void (*prepare)(QWidget&);
    } cases[] = {
        {"FormDialog", [](QWidget& w) { w.setWindowFlags(Qt::Dialog); }},  // no minimize and maximize buttons
        {"FormMin", [](QWidget& w) { w.setWindowState(Qt::WindowMinimized); }},
    };
    for (const auto& c : cases) {
        TestForm form;
        form.chkPrompt->setChecked(true);
        // Has to run before the save, which looks at the window's flags and state.
        c.prepare(*form.form);
        SaveFormSettings(form.form.get(), c.app, "", "");
        EXPECT_EQ(Stored(c.app, "chkPrompt"), "1") << c.app;
        EXPECT_EQ(Stored(c.app, "WposLeft"), "<missing>") << c.app;
    }
}

TEST(FormSettingsTest, EmptyApplicationNameMeansTheExecutable) {
    TestForm form;
    form.txtMonitorAge_->setText("45");
    SaveFormSettings(form.form.get());
    EXPECT_EQ(GetRegSetting(ExecutableBaseName(), "Configuration", "txtMonitorAge_", ""), "45");
}

}  // namespace
}  // namespace sv
