// The name-template editor's windows offscreen: the editor shown modally through the Edit
// request, its validation line and OK, Cancel, Escape and the close box, the sample boxes
// following the model, a sample read and the macro sample grid; and the pictures of
// `make screens`.
#include "editors/FileNameEditor.h"
#include "editors/MacroPopUpCommands.h"
#include "editors/MacroPopUpMenu.h"
#include "editors/QtPopUpCommands.h"
#include "editors/eucMacroTextBox.h"

#include "engine/RunContext.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/ControlBinder.h"
#include "panels/PanelServices.h"
#include "panels/oucOutput.h"
#include "processing/MacroCatalogue.h"
#include "sessioncore/SdkObjects.h"

#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCloseEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sv {
namespace {

// The fixture puts a real editor, model and window over a small settings document and replaces
// just the modal loop. A test sets whileShown to act as the user, then calls Edit, which shows the
// window through runModal, runs that hook and returns. What the hook sees has to be copied into
// locals or checked inside it, because the window is hidden again once Edit is back.
class FileNameEditorWindowTest : public ::testing::Test {
protected:
    // Root must be in the document before the first Set, which looks it up by name. The settings
    // written here are the starting point that the expected sample paths below build on, such as
    // /srv/scans/out for <OutputRoot>.
    FileNameEditorWindowTest() {
        settings.doc = NewXmlDocument("Sortivo");
        settings.doc->document_element().append_child("Root");
        Set("Main/Profile", "105");
        Set("Doc/Profile", "101");
        Set("Barcode1/Type", "3");
        Set("Output/Root", "/srv/scans/out");
        InitSdkObjects(run.gSdkObjects());
        // Stands in for a blocking exec, so a test runs straight through without an event loop.
        // The macro grid comes through this same function, which is why some hooks compare the
        // dialog they are given with the editor's Grid.
        editor.runModal = [this](QDialog& dialog) {
            dialog.show();
            if (whileShown) whileShown(dialog);
            // A dialog the hook left open is hidden and counts as rejected, so a hook that forgets
            // to close it cannot pass for an OK. One already closed keeps the result that accept
            // or reject gave it.
            const int result = dialog.isVisible() ? (dialog.hide(), QDialog::Rejected) : dialog.result();
            return result;
        };
    }

    // Takes a path below Root, such as Doc/Profile, and replaces the text of that element. It also
    // works from inside a hook, to change a setting while the window is open.
    void Set(const std::string& path, const std::string& value) {
        EnsureElementPath(settings.doc->document_element().child("Root"), path, false).text().set(value.c_str());
    }

    // A request for a full document name: folder, file name and extension each get their own macro
    // list. No default template and no report name are set, so a test that needs them fills them
    // in itself.
    TemplateEditRequest DocumentRequest() {
        TemplateEditRequest request;
        request.box = &box;
        request.fileMode = 101;
        request.folderList = "<$CL><$DD><OutputRoot><SessionID><InpFolder>";
        request.fileList = "<$CL><$DF><SessionID><InpBaseName><InpPage><$SEP><BcValue1>";
        request.extList = "<$CL><InpExt><TIFF><PDF>";
        request.defaultExt = "<InpExt>";
        return request;
    }

    // Also used outside an edit, to set closeRefused or to hand the window to a reader before it
    // is shown.
    frmFileNameEditor& Window() { return editor.Window(); }

    test::TempDir temp;
    clsXmlSettings settings;
    // Members are built in the order they stand here. The settings come before the context that is
    // made from them, and the context before the reference to it that the editor takes, so moving
    // one of these lines can leave a later member with something not yet constructed.
    std::optional<RunContext> context_;
    RunContext& run = context_.emplace(settings);
    MacroContext menuContext;
    clsMacros menuMacros{menuContext, settings};
    MacroPopUpCommands commands{menuMacros, PopUpServices{}};
    FileNameEditor editor{run, settings, nullptr, commands};
    ControlContainer panel{"oucOutput"};
    // The template is one string with the folder, the file name and the extension parted by bars.
    // The editor splits it over its three boxes and joins them again on OK.
    ControlField& box = panel.AddTextBox(
        "txtFileOut_", "Node[Doc\\FileName]title[Document file name]isVal[1]default[<OutputRoot>/Output/|<BcValue1>|<InpExt>]",
        "<OutputRoot>/Output/|<BcValue1>|<InpExt>");
    // May stay empty, in which case the dialog is shown, hidden at once and counts as cancelled.
    // Hooks capture test locals by reference, so each is good just for edits made in the same
    // test.
    std::function<void(QDialog&)> whileShown;
    // Collects the texts of message boxes, so a test can also prove that none came up by comparing
    // with an empty list.
    test::MessageBoxCapture boxes;
};

TEST_F(FileNameEditorWindowTest, OkIsEnabledOnlyForAValidTemplateAndWritesIt) {
    bool wasValid = false;
    whileShown = [&](QDialog&) {
        frmFileNameEditor& w = Window();
        EXPECT_EQ(w.windowTitle(), "File Name Editor - Document file name");
        EXPECT_EQ(w.txtError().text(), kValidText);
        // The sample name is the template with its macros replaced: /srv/scans/out for
        // <OutputRoot>, then /Output/, 1234567890 for <BcValue1> and .tif for <InpExt>.
        EXPECT_EQ(w.txtOut().toPlainText().toStdString(), "/srv/scans/out/Output/1234567890.tif");
        // Kept in a local and checked after Edit, which also proves that the hook ran.
        wasValid = w.cmdUpdate().isEnabled();
        EXPECT_EQ(w.txtError().palette().color(QPalette::Text), QColor(Qt::black));

        w.eucFolder().setText("");  // as if the user emptied the box
        EXPECT_EQ(w.txtError().text(), "Folder is not specified");
        EXPECT_FALSE(w.cmdUpdate().isEnabled());
        EXPECT_EQ(w.txtError().palette().color(QPalette::Text), QColor(0xc0, 0x00, 0x00));
        // Calling accept directly goes round the disabled button, so it is the window's own check
        // that has to keep it open.
        w.accept();  // refused while invalid
        EXPECT_TRUE(w.isVisible());

        w.eucFolder().setText("/srv/docs");
        w.eucFile().setText("<BcValue1>-<InpPage>");
        // A failed ASSERT leaves just this hook, not the test. The window would then be hidden as
        // rejected and the check on Edit below would fail too.
        ASSERT_TRUE(w.cmdUpdate().isEnabled());
        QTest::mouseClick(&w.cmdUpdate(), Qt::LeftButton);
    };
    EXPECT_TRUE(editor.Edit(DocumentRequest()));
    EXPECT_TRUE(wasValid);
    // The extension box was not touched, so its part comes back as it was.
    EXPECT_EQ(box.Text(), "/srv/docs|<BcValue1>-<InpPage>|<InpExt>");
}

// Each way out is tried after a real change to the file name, so an unchanged box shows that the
// change was dropped and not that there was none.
TEST_F(FileNameEditorWindowTest, CancelEscapeAndTheCloseBoxKeepTheBox) {
    const std::string before = box.Text();
    const std::function<void(frmFileNameEditor&)> ways[] = {
        [](frmFileNameEditor& w) { QTest::mouseClick(&w.cmdCancel(), Qt::LeftButton); },
        [](frmFileNameEditor& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](frmFileNameEditor& w) { w.close(); },
    };
    for (const auto& way : ways) {
        whileShown = [&](QDialog&) {
            Window().eucFile().setText("<SessionID>");
            way(Window());
            // Checked inside the hook, before runModal could hide the window itself, so it is the
            // tried way that closed it.
            EXPECT_FALSE(Window().isVisible());
        };
        EXPECT_FALSE(editor.Edit(DocumentRequest()));
        EXPECT_EQ(box.Text(), before);
    }
    // Closing is refused while asked to; the window stays.
    Window().closeRefused = [] { return true; };
    // The refused close leaves the window visible, and runModal then hides it, which lets this
    // last Edit return.
    whileShown = [&](QDialog&) {
        Window().close();
        EXPECT_TRUE(Window().isVisible());
    };
    editor.Edit(DocumentRequest());
}

// The gap between the lowest template box shown and the Default row, in window coordinates.
int GapAboveDefault(frmFileNameEditor& w, QWidget& lowestPart) {
    // Both edges are mapped into the window first, since the widgets may have different parents. A
    // part at y 100 that is 24 high ends at 124; with the button's top at 136 the gap is 12.
    const int partBottom = lowestPart.mapTo(&w, QPoint(0, lowestPart.height())).y();
    return w.cmdDefault().mapTo(&w, QPoint(0, 0)).y() - partBottom;
}

// Shows the same window three times, with, without and again with the file rows, and compares its
// height and the gap above the Default row.
TEST_F(FileNameEditorWindowTest, TheWindowFitsTheFolderOnlyViewAndGrowsBackForAFileName) {
    ControlField& folder = panel.AddTextBox("txtDirExc_", "Node[Output\\ExceptionFolder]title[Exceptions folder]",
                                            "<OutputRoot>/Exceptions/");
    // With no file or extension list the request asks for a folder alone, and the file name box is
    // hidden.
    TemplateEditRequest folderRequest;
    folderRequest.box = &folder;
    folderRequest.folderList = "<$CL><$DD><OutputRoot><SessionID>";
    struct Seen {
        int height = 0;
        int gap = 0;
    };
    Seen file, folderOnly, fileAgain;
    // Measures nothing by itself: it installs the hook, and the Edit that follows fills in the
    // Seen it was given.
    const auto look = [&](Seen& seen, bool fileShown) {
        // The flag is captured by value because the parameter is gone by the time the hook runs.
        // The Seen is a reference to a local of the test and lives on.
        whileShown = [&, fileShown](QDialog&) {
            // Layout changes are posted as events, so they have to be handled before sizes and
            // positions are read.
            QApplication::processEvents();
            frmFileNameEditor& w = Window();
            EXPECT_EQ(w.eucFile().isVisible(), fileShown);
            seen = {w.height(), GapAboveDefault(w, fileShown ? static_cast<QWidget&>(w.eucFile()) : w.eucFolder())};
            w.reject();
        };
    };
    look(file, true);
    editor.Edit(DocumentRequest());
    look(folderOnly, false);
    editor.Edit(folderRequest);
    look(fileAgain, true);
    editor.Edit(DocumentRequest());

    EXPECT_LT(folderOnly.height, file.height);
    EXPECT_EQ(folderOnly.gap, file.gap);  // no empty band where the file rows were
    // Equal, not just taller than the folder view: a window that grew a little with each switch
    // would fail here.
    EXPECT_EQ(fileAgain.height, file.height);
    EXPECT_EQ(fileAgain.gap, file.gap);
}

// Typing in the window must reach the model and the sample name, and a value the model reads must
// reach the window.
TEST_F(FileNameEditorWindowTest, SampleBoxesFollowTheModelBothWays) {
    whileShown = [&](QDialog&) {
        frmFileNameEditor& w = Window();
        QLineEdit& page = w.SampleBox(kSamplePageBox);
        EXPECT_TRUE(page.isEnabled());
        EXPECT_FALSE(w.SampleBox(kSampleValue2Box).isEnabled());
        page.selectAll();
        // The typed 12000 is capped at 9999; a plain limit of four digits would have left 1200.
        QTest::keyClicks(&page, "12000");
        EXPECT_EQ(page.text(), "9999");
        w.eucFile().setText("<InpPage>-<BcValue1>");
        EXPECT_EQ(w.txtOut().toPlainText().toStdString(), "/srv/scans/out/Output/9999-1234567890.tif");
        // Written while the window is already open, so the read has to work with the settings as
        // they are at the click.
        Set("Barcode1/Validation", "100");
        QTest::mouseClick(&w.cmdRead1(2), Qt::LeftButton);
        EXPECT_EQ(w.SampleBox(kSampleValueBox).text(), "ABCDEFGHIJKL");
        EXPECT_EQ(w.txtOut().toPlainText().toStdString(), "/srv/scans/out/Output/9999-ABCDEFGHIJKL.tif");
        w.reject();
    };
    editor.Edit(DocumentRequest());
    // Rejecting the window drops the template changes but not the sample values, which the model
    // keeps.
    EXPECT_EQ(editor.Model().SampleControls().Control(kSamplePageBox).Text(), "9999");
}

// Guards against windows that leave their listeners behind in a model that outlives them.
TEST_F(FileNameEditorWindowTest, AWindowBuiltAgainOverTheModelLeavesOneListenerPerSampleBox) {
    FileNameEditorModel model(run, settings);
    ControlField& value = model.SampleControls().Control(kSampleValueBox);
    // The count before there is a window is the base line, so listeners of the model's own do not
    // disturb the test.
    const std::size_t own = value.ChangeListenerCount();
    // Each window is destroyed at the end of its turn. Were its listeners left, the count would
    // have grown after five turns.
    for (int i = 0; i < 5; ++i) frmFileNameEditor gone(model);
    EXPECT_EQ(value.ChangeListenerCount(), own);

    auto shown = std::make_unique<frmFileNameEditor>(model);
    EXPECT_EQ(value.ChangeListenerCount(), own + 1);
    QLineEdit& valueBox = shown->SampleBox(kSampleValueBox);
    int shownTexts = 0;
    QObject::connect(&valueBox, &QLineEdit::textChanged, [&shownTexts] { ++shownTexts; });
    value.SetText("INV-7");
    EXPECT_EQ(valueBox.text(), "INV-7");
    // One change in the model arrives as one change in the line edit, without a second one from an
    // echo between the two.
    EXPECT_EQ(shownTexts, 1);

    shown.reset();
    EXPECT_EQ(value.ChangeListenerCount(), own);
    // A listener left over from the destroyed window would be called here and touch freed widgets.
    value.SetText("INV-8");  // no window is left to follow it
}

TEST_F(FileNameEditorWindowTest, ShowMacrosListsEachMacroWithItsSampleValue) {
    std::vector<std::vector<std::string>> rows;
    bool headerBold = false;
    whileShown = [&](QDialog& dialog) {
        // The hook is entered twice, one call inside the other: first for the editor, whose Show
        // Macros click opens the grid and calls it again with the grid. This branch must return
        // before the editor's part, or it would click Show Macros again.
        if (&dialog == &editor.Grid()) {
            QTableWidget& grid = editor.Grid().grd();
            headerBold = grid.horizontalHeader()->font().bold();
            for (int r = 0; r < grid.rowCount(); ++r) {
                rows.push_back({});
                for (int c = 0; c < 3; ++c) rows.back().push_back(grid.item(r, c)->text().toStdString());
            }
            QTest::mouseClick(&editor.Grid().cmdDone(), Qt::LeftButton);
            return;
        }
        QTest::mouseClick(&Window().cmdShowMacros(), Qt::LeftButton);
        Window().reject();
    };
    editor.Edit(DocumentRequest());
    EXPECT_TRUE(headerBold);
    EXPECT_EQ(editor.Grid().grd().horizontalHeaderItem(2)->text(), "Value");
    // Each macro of the three lists gets one row in order of first appearance; <SessionID> stands
    // in two lists but counts once, and the entries that begin with a dollar sign get none. That
    // makes three from the folder list, three more from the file list and three from the extension
    // list, with <BcValue1> at index 5.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"<OutputRoot>", "Output root", " /srv/scans/out/"}));
    EXPECT_EQ(rows[5], (std::vector<std::string>{"<BcValue1>", "Primary Barcode value", " 1234567890"}));
}

TEST_F(FileNameEditorWindowTest, EditFromTheOutputPanelReadsASampleAndWritesTheTemplate) {
    // The Output panel's Edit: its lists, its document name box, the editor and a read of a
    // generated separator page.
    PanelServices services;
    services.settings = &settings;
    oucOutput output(services);
    const DocumentNameEditorLists lists = output.DocumentNameLists();
    ControlField& fileOut = output.Control("txtFileOut_");
    // Starts without a barcode macro, which makes the template invalid for this request until the
    // hook adds one.
    fileOut.SetText("<OutputRoot>/Output/|<InpBaseName>|<InpExt>");
    TemplateEditRequest request;
    request.box = &fileOut;
    request.fileMode = 101;
    request.defaultTemplate = lists.defaultTemplate;
    request.folderList = lists.folder;
    request.fileList = lists.file;
    request.extList = lists.ext;
    request.defaultExt = "<InpExt>";

    vx::test::PageCanvas canvas(300);
    canvas.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::Code128, "INV-1001"), 1200, 600, 3);
    const std::string page = temp.File("separator.tif");
    vx::test::TiffOptions options;
    options.compression = 4;
    vx::test::WriteTiff(page, {canvas.Finish(1)}, options);
    // Set on the model before the window is shown; the read button takes the path from there.
    editor.Model().SampleControls().Control(kSampleFileBox).SetText(page);

    whileShown = [&](QDialog&) {
        frmFileNameEditor& w = Window();
        EXPECT_EQ(w.txtError().text().toStdString(), "Barcode value is required in Folder or File name");
        w.eucFile().setText(w.eucFile().text() + "<BcValue1>");  // a macro added
        // The click returns after the read is done, so the value and the validation line can be
        // checked at once.
        QTest::mouseClick(&w.cmdRead1(0), Qt::LeftButton);
        EXPECT_EQ(w.SampleBox(kSampleValueBox).text(), "INV-1001");
        EXPECT_EQ(w.txtError().text(), kValidText);
        QTest::mouseClick(&w.cmdUpdate(), Qt::LeftButton);
    };
    ASSERT_TRUE(editor.Edit(request));
    // An empty list means that the read and the update raised no message.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(fileOut.Text(), "<OutputRoot>/Output/|<InpBaseName><BcValue1>|<InpExt>");
    EXPECT_FALSE(run.IsProcessing());

    // The project keeps the template and the sample value.
    const XmlDoc project = NewXmlDocument("Sortivo");
    // Both containers are saved into the same document below Root, each box at its own node path.
    SaveSettingsToDoc(output, project, "Root");
    SaveSettingsToDoc(editor.Model().SampleControls(), project, "Root");
    EXPECT_EQ(GetXmlValue(project->document_element(), "Root/Doc/FileName"),
              "<OutputRoot>/Output/|<InpBaseName><BcValue1>|<InpExt>");
    EXPECT_EQ(GetXmlValue(project->document_element(), "Root/Sample/BarcodeValue"), "INV-1001");
}

// Opens the menu twice within one edit, before and after an input source is set, so the items must
// be worked out at each click.
TEST_F(FileNameEditorWindowTest, TheSampleFileMenuOffersTheInputSourceOnlyWhenThereIsOne) {
    QWidget owner;
    BuildMacroTable(menuMacros);
    MacroPopUpMenu menu(&owner, menuMacros);
    ConnectMacroCommands(menu, commands);
    // The menu is a local, so the earlier pointer is kept and put back at the end; otherwise the
    // global one would point to a destroyed menu.
    MacroPopUpMenu* previous = SetMacroPopUpMenu(&menu);
    const auto captions = [&] {
        std::vector<std::string> texts;
        for (QAction* item : menu.Items()) texts.push_back(item->text().toStdString());
        return texts;
    };
    temp.Folder("scans");
    whileShown = [&](QDialog&) {
        QTest::mouseClick(&Window().cmdBrowseInputFile(), Qt::LeftButton);
        EXPECT_EQ(captions(), std::vector<std::string>{"Select File and Page"});
        menu.Menu().hide();

        // The fixture sets no input source, which is why the first menu had one item. The folder
        // named here was created before the edit.
        Set("Input/Source", temp.File("scans"));
        QTest::mouseClick(&Window().cmdBrowseInputFile(), Qt::LeftButton);
        EXPECT_EQ(captions(), (std::vector<std::string>{"Select File and Page", "Input Panel Source"}));
        menu.Menu().hide();
        menu.Items()[1]->trigger();
        // The chosen sample path is a sampleFile.tif in the source folder, though the test puts no
        // such file there.
        EXPECT_EQ(Window().SampleBox(kSampleFileBox).text().toStdString(), temp.File("scans/sampleFile.tif"));
        Window().reject();
    };
    editor.Edit(DocumentRequest());
    SetMacroPopUpMenu(previous);
}

// A reader whose read is cancelled from the window while it runs, as a click on Cancel would.
class CancelledReader : public ISampleReader {
public:
    // These three answers let the editor go ahead to Read, where the test does its work.
    bool IsProcessing() const override { return false; }
    bool IsReportingMode() const override { return false; }
    bool Configure() override { return true; }
    // Records whether the window shows itself as busy, with its note visible and OK disabled, then
    // rejects the window from within the read. The empty document stands for a read that brought
    // nothing.
    XmlDoc Read(const std::string&, const std::string&) override {
        busyDuringRead = window->Busy() && window->BusyNote().isVisibleTo(window) && !window->cmdUpdate().isEnabled();
        window->reject();
        return XmlDoc();
    }
    // Called by way of the window's reject while the read is still running; the test expects
    // exactly one call.
    void Cancel() override { ++cancels; }
    // Not owned, and must be set before a read starts, since Read uses it unchecked.
    frmFileNameEditor* window = nullptr;
    bool busyDuringRead = false;
    int cancels = 0;
};

TEST_F(FileNameEditorWindowTest, CancelDuringASampleReadEndsTheReadAndKeepsTheWindow) {
    CancelledReader reader;
    reader.window = &Window();
    editor.Model().reader = &reader;
    // The content need not be an image, as this reader ignores both its arguments.
    editor.Model().SampleControls().Control(kSampleFileBox).SetText(temp.Write("page.tif", "x"));
    whileShown = [&](QDialog&) {
        QTest::mouseClick(&Window().cmdRead1(0), Qt::LeftButton);
        // The reject inside the read ended just the read. The later one, with no read running,
        // closes the window.
        EXPECT_TRUE(Window().isVisible());
        EXPECT_FALSE(Window().Busy());
        EXPECT_TRUE(Window().cmdUpdate().isEnabled());
        Window().reject();
    };
    editor.Edit(DocumentRequest());
    EXPECT_TRUE(reader.busyDuringRead);
    EXPECT_EQ(reader.cancels, 1);
    // A cancelled read ends like one that found nothing, so the same message appears once.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kNoSampleBarcodesMessage});
}

// ---- Pictures ----

using ScreensFileNameEditorTest = FileNameEditorWindowTest;

TEST_F(ScreensFileNameEditorTest, EditorAndMacroGrid) {
    whileShown = [&](QDialog& dialog) {
        if (&dialog == &editor.Grid()) {
            EXPECT_TRUE(test::SaveScreenshot(dialog, "name-editor-macro-grid"));
            dialog.accept();
            return;
        }
        frmFileNameEditor& w = Window();
        EXPECT_TRUE(test::SaveScreenshot(w, "name-editor-file-valid"));
        // A colon in the file name and an empty extension make the template invalid for the
        // picture; both are put right before the next one.
        w.eucFile().setText("<BcValue1>:<InpPage>");
        w.eucExt().setText("");
        EXPECT_TRUE(test::SaveScreenshot(w, "name-editor-file-invalid"));
        w.eucFile().setText("<BcValue1>");
        w.eucExt().setText("<InpExt>");
        w.SetBusy(true);
        EXPECT_TRUE(test::SaveScreenshot(w, "name-editor-sample-read"));
        // Busy is taken back so that the macro click and the reject meet an idle window.
        w.SetBusy(false);
        QTest::mouseClick(&w.cmdShowMacros(), Qt::LeftButton);
        w.reject();
    };
    editor.Edit(DocumentRequest());

    ControlField& folder = panel.AddTextBox("txtDirExc_", "Node[Output\\ExceptionFolder]title[Exceptions folder]",
                                            "<OutputRoot>/Exceptions/");
    TemplateEditRequest request;
    request.box = &folder;
    request.folderList = "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><SessionID><InpFolder>";
    // Replaces the first hook, whose file name steps do not fit a request for a folder alone.
    whileShown = [&](QDialog&) {
        EXPECT_EQ(Window().windowTitle(), "Folder Name Editor - Exceptions folder");
        EXPECT_TRUE(test::SaveScreenshot(Window(), "name-editor-folder"));
        Window().reject();
    };
    editor.Edit(request);

    // A session log's folder named after its report, with the report type's default folder.
    ControlField& log = panel.AddTextBox("txtTemplate_", "title[Folder to log configuration, results, exceptions]",
                                         "<OutputRoot>/<ReportName>");
    TemplateEditRequest logRequest;
    logRequest.box = &log;
    logRequest.folderList = "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><ReportName><SessionID>";
    // Unlike the requests above, this one brings a default template, and the Default button is
    // expected to be enabled.
    logRequest.defaultTemplate = "<OutputRoot>/";
    logRequest.reportName = "Night logs";
    whileShown = [&](QDialog&) {
        EXPECT_TRUE(Window().cmdUpdate().isEnabled());
        EXPECT_TRUE(Window().cmdDefault().isEnabled());
        EXPECT_TRUE(test::SaveScreenshot(Window(), "name-editor-report-folder"));
        Window().reject();
    };
    editor.Edit(logRequest);
}

}  // namespace
}  // namespace sv
