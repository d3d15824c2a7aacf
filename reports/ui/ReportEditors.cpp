// The editor view of each report type: session logs, session report, barcode value files, and
// the input and output pages reports (one view for the twins).
#include "reports/ui/ReportEditorView.h"

#include "foundation/clsXmlSettings.h"
#include "panels/ui/PanelViewParts.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/MacroTokens.h"
#include "reports/BarcodeValueReport.h"
#include "reports/PagesReport.h"
#include "reports/SessionLogReport.h"
#include "reports/SessionReport.h"
#include "sessioncore/ProjectSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sv {

namespace {

// Folder macros offered by the session report and barcode value editors. The session log and pages
// editors spell out lists of their own, so a change here does not reach them.
constexpr const char* kReportFolderMacros = "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><ReportName><SessionID><$SEP><InpFolder>";

// Lays the rows out in a grid: caption, the box stretching, then the buttons.
class Rows {
public:
    // The grid is installed as the view's layout and belongs to it, so the view must not have a
    // layout yet. Column 1 takes all spare width, which keeps captions and buttons at their
    // natural size.
    explicit Rows(QWidget* view) : grid_(new QGridLayout(view)), view_(view) { grid_->setColumnStretch(1, 1); }
    // Fills one grid row and moves on to the next. With {edit, preset} the caption goes to column
    // 0, the box to column 1, edit to column 2 and preset to column 3. A null caption leaves
    // column 0 empty, so the box still lines up with those above it.
    void Add(const char* caption, QWidget* box, std::initializer_list<QWidget*> buttons = {}) {
        if (caption != nullptr) grid_->addWidget(Caption(QString::fromUtf8(caption), view_, box), row_, 0);
        grid_->addWidget(box, row_, 1);
        int col = 2;
        for (QWidget* button : buttons) grid_->addWidget(button, row_, col++);
        ++row_;
    }
    // Call after the last Add: row_ is then one past the last filled row, and that empty row takes
    // the spare height so the others stay together at the top. After six rows, numbered 0 to 5,
    // the stretch goes to row 6.
    void End() { grid_->setRowStretch(row_, 1); }

private:
    QGridLayout* grid_;
    QWidget* view_;
    int row_ = 0;
};

// Editor of the session log's folder and of the choice for an existing log file. The click handler
// keeps a reference to the report, so the report must outlive the view.
class SessionLogView final : public ReportEditorView {
public:
    SessionLogView(SessionLogReport& report, ReportEditorServices services, QWidget* parent)
        : ReportEditorView(report, std::move(services), parent) {
        setObjectName(QStringLiteral("rucLOG"));
        Rows rows(this);
        QLineEdit* folder = Text("txtLogFolder_", report.logFolder, true);
        folder->setToolTip(QStringLiteral("Folder to log session information"));
        QPushButton* edit = TextButton("cmdLogEdit", "Edit", this, "Edit log folder");
        rows.Add("Log folder:", folder, {edit});
        QComboBox* ifExists = Combo("cmbIfExists", report.ifExists, ReportIfExistsItems());
        ifExists->setToolTip(QStringLiteral("Action if output file exists"));
        rows.Add("If log file exists:", ifExists);
        rows.End();
        // The view is the connection's context object, so the handler is disconnected when the
        // view is destroyed. The request sets folder macros but no file macros, because the value
        // edited here is a folder alone.
        connect(edit, &QPushButton::clicked, this, [this, &report] {
            TemplateEditRequest request;
            request.caption = "Folder to log configuration, results, exceptions";
            request.defaultTemplate = SessionLogReport::DefaultLogFolder();
            request.folderList = "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><ReportName><SessionID>";
            EditTemplate(report.logFolder, request);
        });
    }
};

// Editor of the session report: format, file template, field list and the handling of binary
// values. Its handlers read the report when a button is clicked, not when the view is built, and
// so need the report to stay alive as long as the view.
class SessionReportView final : public ReportEditorView {
public:
    SessionReportView(SessionReport& report, ReportEditorServices services, QWidget* parent)
        : ReportEditorView(report, std::move(services), parent) {
        setObjectName(QStringLiteral("rucSES"));
        Rows rows(this);
        QComboBox* format = Combo("cmbBcpFormat", report.format, SessionReport::FormatItems());
        format->setToolTip(QStringLiteral("Format to save barcode value and properties"));
        QCheckBox* header = Check("chkBcpHeader", "Column headers", report.header);
        header->setToolTip(QStringLiteral("Write header in CSV and TSV files "));
        EnableWith(header, report.headerEnabled);
        rows.Add("Format and default extension:", format, {header});

        QLineEdit* file = Text("txtBcpFile_", report.fileName, true);
        file->setToolTip(QStringLiteral("File to save barcode values and properties"));
        QPushButton* edit = TextButton("cmdBcpEdit", "Edit", this);
        QPushButton* preset = TextButton("cmdBcpDefault", "Preset", this, "Select default list of fields");
        rows.Add("Report file:", file, {edit, preset});

        // The same four group keys are passed to SelectFields in the click handler below. Change
        // both lists together, or the combo box and the selector window would work from different
        // groups.
        QComboBox* fields = FieldsCombo(report.fields, {"ses", "fil", "inp", "bcp"});
        QPushButton* select = TextButton("cmdBcpSelect", "Select", this, "Select fields to write to output file");
        rows.Add("Fields:", fields, {select});

        QComboBox* binary = Combo("cmbBcpBinData", report.binaryFormat, SessionReport::BinaryFormatItems());
        QLineEdit* replace = Text("txtBcpReplace_", report.invalidChrReplace, false);
        // The box follows the choice "Replace with:", which names it.
        replace->setAccessibleName(QStringLiteral("Replace with:"));
        replace->setMaximumWidth(60);
        EnableWith(replace, report.replaceEnabled);
        rows.Add("Write binary values as:", binary, {replace});
        // The check box carries its own text, so the row has no caption.
        rows.Add(nullptr, Check("chkNoBcImage", "Include pages without barcode", report.noBcImage));

        QComboBox* ifExists = Combo("cmbIfExists", report.ifExists, ReportIfExistsItems());
        ifExists->setToolTip(QStringLiteral("Action if output file exists"));
        rows.Add("If report file exists:", ifExists);
        rows.End();

        connect(edit, &QPushButton::clicked, this, [this, &report] {
            TemplateEditRequest request;
            request.caption = "File to save multiple barcodes values and information";
            // The default offered is the report's own default name; when that is empty, the
            // current file name stands in, so the request gets an empty default only if both are
            // empty.
            request.defaultTemplate = report.fileNameDef.empty() ? report.fileName : report.fileNameDef;
            request.folderList = kReportFolderMacros;
            const clsXmlSettings* settings = services_.settings;
            // The null test must come first, since the calls after it dereference settings. The
            // subfolder macros are added only when input subfolders are switched on and the input
            // source folder exists; otherwise the list stays as kReportFolderMacros.
            if (settings != nullptr && InputSettings::Load(*settings).subfolders && InputSourceFolderExists(*settings)) {
                request.folderList += "<InpRoot><InpSubFolder>";
            }
            request.fileList = "<$CL><$DF><$SEP><ReportName><SessionID><ProjName><$SEP><InpFile><InpBaseName><InpPage><InpExt>";
            // Worked out at the click, so the extension follows a format chosen after the view was
            // built.
            request.defaultExt = SessionReport::CurrentBcpExt(report.format);
            EditTemplate(report.fileName, request);
        });
        // The preset button is captured as a pointer; it is a child of this view and so lives as
        // long as the handler can run. Each menu entry pairs the text shown with the code of the
        // preset.
        connect(preset, &QPushButton::clicked, this, [this, preset] { PresetMenu(*preset, {{"Standard report", "PSTD"}}); });
        connect(select, &QPushButton::clicked, this, [this, &report] { SelectFields(report.fields, {"ses", "fil", "inp", "bcp"}); });
    }
};

// Editor of the barcode value files. It has no format or field rows, and its Edit button goes
// through EditFolder, because folder and file name are separate fields of the report while the
// template editor takes a single text.
class BarcodeValueView final : public ReportEditorView {
public:
    BarcodeValueView(BarcodeValueReport& report, ReportEditorServices services, QWidget* parent)
        : ReportEditorView(report, std::move(services), parent) {
        setObjectName(QStringLiteral("rucBCV"));
        Rows rows(this);
        QLineEdit* folder = Text("txtBcvFolder_", report.folderName, true);
        folder->setToolTip(QStringLiteral("Folder to save barcode values"));
        QPushButton* edit = TextButton("cmdBcvEdit", "Edit", this, "Edit barcode values folder");
        rows.Add("Report folder:", folder, {edit});
        rows.Add("Report file:", Text("txtBcvFile_", report.fileName, true));
        QComboBox* ifExists = Combo("cmbIfExists", report.ifExists, BarcodeValueReport::IfExistsItems());
        ifExists->setToolTip(QStringLiteral("Action if output file exists"));
        rows.Add("If file exists:", ifExists);
        rows.End();
        connect(edit, &QPushButton::clicked, this, [this, &report] { EditFolder(report); });
    }

private:
    // The editor shows the file name beside the folder but offers no macros for it: only the
    // folder comes back.
    void EditFolder(BarcodeValueReport& report) {
        // Splits at the last dot: "a.b.txt" gives the extension ".txt" and the base "a.b". A name
        // without a dot gives an empty extension and the whole name as base; the test for a dot is
        // needed because substr would throw when given npos as its start.
        const std::string dot = report.fileName.find('.') != std::string::npos
                                    ? report.fileName.substr(report.fileName.rfind('.'))
                                    : std::string();
        const std::string base = report.fileName.substr(0, report.fileName.size() - dot.size());
        // Joins the three parts with bars into one template text. Folder "Out" and file "a.b.txt"
        // become "Out|a.b|.txt", and SplitTemplateParts takes the folder out again after editing.
        std::string edited = report.folderName + "|" + base + "|" + dot;
        TemplateEditRequest request;
        request.caption = "File to save barcode value. Only folder is specified";
        request.defaultTemplate = BarcodeValueReport::kDefaultFolder;
        request.folderList = kReportFolderMacros;
        request.defaultExt = dot;
        EditTemplate(edited, request);
        // The editing was done on the local text, so the report changes only here. Refresh has to
        // follow this assignment, or the folder box would keep showing the old value.
        report.folderName = SplitTemplateParts(edited).folder;
        Refresh();
    }
};

// Editor of both pages reports. The kind is read once during construction and decides the object
// name, the order of the file macros and the presets; the rows are the same for both.
class PagesReportView final : public ReportEditorView {
public:
    PagesReportView(PagesReport& report, ReportEditorServices services, QWidget* parent)
        : ReportEditorView(report, std::move(services), parent) {
        const bool input = report.ReportKind() == PagesReport::Kind::InputPages;
        setObjectName(input ? QStringLiteral("rucIMP") : QStringLiteral("rucDOC"));
        Rows rows(this);
        QComboBox* format = Combo("cmbPagesFormat", report.format, PagesReport::FormatItems());
        QCheckBox* header = Check("chkPagesHeader", "Column headers", report.header);
        header->setToolTip(QStringLiteral("Write header in CSV and TSV files "));
        EnableWith(header, report.headerEnabled);
        rows.Add("Format and default extension:", format, {header});

        QLineEdit* file = Text("txtPagesFile_", report.fileName, true);
        QPushButton* edit = TextButton("cmdPagesEdit", "Edit", this);
        QPushButton* preset = TextButton("cmdPagesDefault", "Preset", this, "Select default list of fields");
        rows.Add("Report file:", file, {edit, preset});

        // These two group keys are repeated in the Select handler at the end of the constructor;
        // keep the two lists equal.
        QComboBox* fields = FieldsCombo(report.fields, {"dip", "dpg"});
        QPushButton* select = TextButton("cmdPagesSelect", "Select", this, "Select fields to write to output file");
        rows.Add("Fields:", fields, {select});

        QComboBox* ifExists = Combo("cmbIfExists", report.ifExists, ReportIfExistsItems());
        ifExists->setToolTip(QStringLiteral("Action if output file exists"));
        rows.Add("If report file exists:", ifExists);
        rows.End();

        // The kind is captured by value as a bool, while the report is captured by reference so
        // that the click sees its current format and file name.
        connect(edit, &QPushButton::clicked, this, [this, &report, input] {
            TemplateEditRequest request;
            request.caption = "Documents report";
            request.defaultTemplate = report.fileNameDef;
            request.folderList = "<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><ReportName><SessionID><$SEP><DocFolder>";
            // The macros offered are the same for both kinds and only their order differs: input
            // pages put the report name first, the other kind puts it after the session and
            // project.
            request.fileList = input ? "<$CL><$DF><$SEP><ReportName><SessionID><ProjName><DocFile>"
                                     : "<$CL><$DF><$SEP><SessionID><ProjName><ReportName><DocFile>";
            request.defaultExt = PagesReport::CurrentPagesExt(report.format);
            EditTemplate(report.fileName, request);
        });
        connect(preset, &QPushButton::clicked, this, [this, preset, input] {
            // Input pages have one preset. The other kind has two, one for a report per output
            // document and one for the whole session.
            if (input) {
                PresetMenu(*preset, {{"Session Inputs report", "SINP"}});
            } else {
                PresetMenu(*preset, {{"Per Output Document report", "PDOC"}, {"Session Output Documents report", "SDOC"}});
            }
        });
        connect(select, &QPushButton::clicked, this, [this, &report] { SelectFields(report.fields, {"dip", "dpg"}); });
    }
};

}  // namespace

// Picks the view by the runner's dynamic type and returns null for a type that has no editor,
// which the caller must expect. The first matching cast wins, so a report class derived from
// another one listed here would have to be tested before its base. Each view receives its own copy
// of the services: a function replaced later in the caller's struct reaches only editors made
// afterwards.
ReportEditorView* MakeReportEditor(ReportRunner& runner, const ReportEditorServices& services, QWidget* parent) {
    ReportEditorView* view = nullptr;
    if (auto* log = dynamic_cast<SessionLogReport*>(&runner)) {
        view = new SessionLogView(*log, services, parent);
    } else if (auto* session = dynamic_cast<SessionReport*>(&runner)) {
        view = new SessionReportView(*session, services, parent);
    } else if (auto* values = dynamic_cast<BarcodeValueReport*>(&runner)) {
        view = new BarcodeValueView(*values, services, parent);
    } else if (auto* pages = dynamic_cast<PagesReport*>(&runner)) {
        view = new PagesReportView(*pages, services, parent);
    }
    // The view constructors do not refresh themselves, so it is done here once the view is
    // complete.
    if (view != nullptr) view->Refresh();
    return view;
}

}  // namespace sv
