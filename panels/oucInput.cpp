/*
 * Turns the source text into what the panel shows of it and keeps the processed-folder controls in
 * step with the post-processing choice. The text in txtSource_ is the one store of the sources:
 * GetSourceText and SetSourceText read and write it, and its change handler runs ShowSources,
 * which refills the visible list and the title. Most other settings are plain bindings between a
 * control and a stored node.
 */
#include "panels/oucInput.h"

#include "panels/PanelControls.h"
#include "panels/PostProcessing.h"
#include "processing/OutputFolders.h"
#include "processing/ProcessingHelpers.h"


namespace sv {

namespace {

// The open-file dialog's filter pairs, each text ended by a NUL and the list by one more.
std::string SourceFileFilters() {
    std::string filters;
    for (const char* text : {"Image Files (*.tif, *.jpg, *.bmp, *.pdf)", "*.tif;*.jpg;*.bmp;*.pdf",
                             "Image Cash Letter Files (*.icl, *.dat, *.vie)", "*.icl;*.dat;*.vie", "All Files (*.*)", "*.*"}) {
        filters.append(text).push_back('\0');
    }
    filters.push_back('\0');
    return filters;
}

}  // namespace

oucInput::oucInput(PanelServices& services) : OptionPanel("oucInput", "oInput", "Input", 0x8000, 50), services_(services) {
    AddOther("lblInputSrc");
    AddComboBox("cmbSources", "", {});
    AddOther("cmdList");
    // The filter list holds NUL characters, so the definition has to stay a std::string
    // throughout; as a C string it would end at the first of them.
    AddTextBox("txtSource_", "Node[Input\\Source]dirtitle[Please choose image folder]filetitle[Enter Front image file]filefilter[]"
                             "filefilters[" + SourceFileFilters() + "]");
    AddOther("frmFolderRules");
    AddCheckBox("chkPDF", "Node[Input\\Pdf]", kChecked);
    AddCheckBox("chkTIFF", "Node[Input\\Tiff]", kChecked);
    AddCheckBox("chkJPEG", "Node[Input\\Jpeg]", kUnchecked);
    AddTextBox("txtOtherExt_", "Node[Input\\IncludeMask]");
    AddCheckBox("chkSubdirs", "Node[Input\\Subfolders]", kUnchecked);
    AddComboBox("cmbInputSort", "Node[Input\\Sort]", {"[100]name", "[101]date/time"});
    AddTextBox("txtExclude_", "Node[Input\\ExcludeMask]");
    AddComboBox("cmbNoImages", "Node[Input\\Exception]",
                {"[100]Skip file. No exception reporting.", "[101]Report exception. Copy file to exceptions folder",
                 "[102]Report exception."});
    AddOther("lblMonitorAge").SetVisible(false);
    AddTextBox("txtMonitorAge_", "Node[Input\\MonitorAge]", "5").SetVisible(false);
    AddOther("frmPostProc");
    AddComboBox("cmbInputProc", "Node[Output\\PostProc]",
                {"[100]Leave in input folder", "[101]Move to processed folder", "[102]Delete"});
    const std::string processed = GetProcessedFolderTemplate();
    AddTextBox("txtDirProc_", "Node[Output\\PostProcFolder]title[Folder to move input files after processing]default[" +
                                  processed + "]",
               processed);
    AddOther("cmdEditDirProc");
    SelectCombosDefaultInControls(*this);

    Control("txtSource_").OnChange([this](ControlField&) { ShowSources(); });
    Control("cmbSources").OnChange([this](ControlField& list) {
        const std::size_t count = list.Items().size();
        sourceTitle_ = count <= 1 ? "Input Source" : "Input Sources - " + std::to_string(count) + " sources";
    });
    Control("cmbInputProc").OnChange([this](ControlField&) { PostProcChanged(); });
    // The default selection came before the handler was attached, so the folder controls are set
    // once here.
    PostProcChanged();
}

void oucInput::BeforeSave() {
    // Without a callback the box keeps the age it already holds.
    if (monitorAgePreference) Control("txtMonitorAge_").SetText(monitorAgePreference());
}

std::string oucInput::GetSourceText() {
    return Control("txtSource_").Text();
}

void oucInput::SetSourceText(const std::string& text) {
    Control("txtSource_").SetText(text);
}

void oucInput::ShowSources() {
    ControlField& list = Control("cmbSources");
    std::vector<std::string> shown;
    for (const std::string& source : SplitFileList(Control("txtSource_").Text())) {
        // Shortening is for display alone; the full paths stay in txtSource_, so the list must not
        // be read back as sources.
        shown.push_back(ShortenPathForDisplay(source, kShownSourceLength));
    }
    list.SetItemTexts(shown);
    SelectCombosDefaultInControls(*this);
    const std::size_t count = shown.size();
    // An empty source box and a single source share the plain title; counting starts at two.
    sourceTitle_ = count <= 1 ? "Input Source" : "Input Sources - " + std::to_string(count) + " sources";
}

void oucInput::PostProcChanged() {
    // The folder matters for moving alone: leaving or deleting the files disables both the box and
    // its edit button.
    const bool move = ComboItemData(Control("cmbInputProc"), 0) == static_cast<std::int32_t>(PostProcAction::Move);
    Control("txtDirProc_").SetEnabled(move);
    Control("cmdEditDirProc").SetEnabled(move);
}

std::string oucInput::ProcessedFolderMacroList() const {
    return FolderTemplateMacroList(services_.Settings());
}

}  // namespace sv
