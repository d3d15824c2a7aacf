/*
 * Lays out the output settings and derives from the project document which of them apply, what the
 * default document template is and which macros the name editor offers. A change to the template,
 * the counter length or the invalid-character rule leads to Refresh, which outside a load has the
 * document rebuilt and then reads the modes back from it, so settings owned by other panels count
 * as well. DocumentNameLists does no rebuilding and describes the document as it stands.
 */
#include "panels/oucOutput.h"

#include "panels/PanelControls.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/OutputFolders.h"
#include "processing/clsMacros.h"
#include "processing/ProcessingHelpers.h"
#include "processing/ProcessingMode.h"
#include "processing/TemplateValidation.h"

namespace sv {

namespace {

constexpr const char* kDefaultOutputRoot = "<MyDocuments>/Sortivo/<SessionID>";

// The text without every character of the set that FindForbiddenChar finds, all its copies at once.
std::string WithoutForbiddenChars(std::string text) {
    // Each pass removes at least one character, so the loop ends. All copies go, also a colon in a
    // place where it was allowed: "a:b:" is stopped by the second colon and becomes "ab".
    for (std::string found = FindForbiddenChar(text, kForbiddenReplacementChars); !found.empty();
         found = FindForbiddenChar(text, kForbiddenReplacementChars)) {
        std::erase(text, found.front());
    }
    return text;
}

}  // namespace

std::string DefaultDocumentTemplate(FileMode fileMode) {
    // The bars part folder, name and extension. In MultiFolder the value is appended to the output
    // folder template with no separator added, so the result ends in
    // "<BcValue1>|<BcValue1>|<InpExt>".
    const std::string tail = "|<BcValue1>|<InpExt>";
    switch (fileMode) {
        case FileMode::SingleFolder: return GetOutputFolderTemplate() + tail;
        case FileMode::MultiFolder: return GetOutputFolderTemplate() + "<BcValue1>" + tail;
        case FileMode::FolderIdPage: return GetOutputFolderTemplate() + "<BcValue2>" + tail;
        default: return {};
    }
}

oucOutput::oucOutput(PanelServices& services) : OptionPanel("oucOutput", "oOutput", "Output", 0xC00000, 55), services_(services) {
    AddOther("frmFolders");
    AddTextBox("txtDefaultFolder_", std::string("Node[Output\\Root]default[") + kDefaultOutputRoot + "]", kDefaultOutputRoot);
    AddOther("cmdDefaultFolder");
    const std::string exceptions = GetExceptionsFolderTemplate();
    AddTextBox("txtDirExc_", "Node[Output\\ExceptionFolder]title[Folder to move files with exceptions after processing]default[" +
                                 exceptions + "]",
               exceptions);
    AddOther("cmdEditDirExc");
    AddOther("frmFile");
    // A project without a file mode yet gets the Profile panel's default, a single folder.
    const FileMode fileMode = ProfileSettings::Load(services_.Settings()).fileMode;
    // The default is worked out once, from the mode at construction; DocumentNameLists works it
    // out again for the mode of the moment.
    AddTextBox("txtFileOut_", "Node[Doc\\FileName]title[Document file name]isVal[1]filesave[*.tif;*.pdf]defext[tif]",
               DefaultDocumentTemplate(fileMode));
    AddOther("cmdEdit");
    AddOther("lblUniqueNameLength").SetVisible(false);
    AddTextBox("txtUniqueNameLength_", "Node[Doc\\UniqueLength]", "4").SetVisible(false);
    AddCheckBox("chkRemoveSep", "Node[Doc\\DeleteDocIdPage]");
    AddCheckBox("chkRemoveFolderId", "Node[Doc\\DeleteFolderIdPage]");
    AddCheckBox("chkDeleteBlankPages", "Node[Doc\\DeleteBlankPage]");
    AddOther("frmImageProcessing").SetVisible(false);
    AddCheckBox("chkFaxStdToFile", "Node[Doc\\EnhanceFax]").SetVisible(false);
    AddComboBox("cmbPageRotation", "Node[Doc\\RotatePages]",
                {"[100]No rotation", "[101]Rotate Document ID page using barcode orientation",
                 "[102]Rotate all pages with Document ID page"})
        .SetVisible(false);
    AddOther("frmDocExceptions");
    AddComboBox("cmbNoDocId", "Node[Doc\\NoDocId]",
                {"[101]Store Exception pages in Exceptions Folder", "[102]Store Exception pages in last Document Folder"});
    // The number in brackets is the item's code, not its position, which is why 203 can follow
    // 102; changing one would change the meaning of projects already stored.
    AddComboBox("cmbIfDocExists", "Node[Doc\\IfExists]",
                {"[100]Append to existing file", "[101]Create file with unique name", "[102]Report No-Document ID exception",
                 "[203]Overwrite (only for testing)"});
    AddComboBox("cmbInvalidChr", "Node[Doc\\InvalidChr]", {"[103]Skip", "[104]Replace with:", "[105]Report exception"});
    AddTextBox("txtInvalidChrReplace_", "Node[Doc\\InvalidChrReplace]", "_");
    for (const char* help : {"cmdNoDocIdHelp", "cmdIfDocExistsHlp", "cmdInvalidChrHelp"}) AddOther(help);
    SelectCombosDefaultInControls(*this);

    Control("cmbInvalidChr").OnChange([this](ControlField&) { Refresh(); });
    Control("txtFileOut_").OnChange([this](ControlField&) { Refresh(); });
    Control("txtUniqueNameLength_").OnChange([this](ControlField& box) {
        // A replaced text comes back here, and that call refreshes.
        if (!ReplaceWithClamped(box, 1, 10)) Refresh();
    });
    // Cleaned text cleans to itself, which is what lets the handler write to its own box.
    Control("txtInvalidChrReplace_").OnChange([](ControlField& box) { box.SetText(WithoutForbiddenChars(box.Text())); });
    Refresh();
}

bool oucOutput::ReportingMode() const {
    return GetProcessingMode(services_.Settings()) == kModeReporting;
}

std::int32_t oucOutput::HelpContextNmb() const {
    return ReportingMode() ? 56 : 55;
}

void oucOutput::AfterLoad() {
    Refresh();
}

void oucOutput::Refresh() {
    // Rebuilt first so that the modes read below are current. During a load the document is taken
    // as it stands, and AfterLoad refreshes once more.
    if (!services_.Loading()) services_.UpdateConfigDoc();
    const clsXmlSettings& settings = services_.Settings();
    const bool documents = !ReportingMode();
    Control("frmFile").SetVisible(documents);
    Control("frmDocExceptions").SetVisible(documents);
    // Folder ID pages belong to this mode alone, so in the others there is nothing to remove.
    Control("chkRemoveFolderId").SetEnabled(ProfileSettings::Load(settings).fileMode == FileMode::FolderIdPage);
    const bool assemble = GetProcessingMode(settings) == kModeAssemble;
    Control("chkRemoveSep").SetEnabled(!assemble);
    Control("cmbIfDocExists").SetEnabled(!assemble);
    Control("chkDeleteBlankPages").SetEnabled(true);
    Control("txtInvalidChrReplace_").SetEnabled(ComboItemData(Control("cmbInvalidChr"), 0) == static_cast<std::int32_t>(InvalidChr::Replace));
}

std::string oucOutput::ExceptionsFolderMacroList() const {
    return FolderTemplateMacroList(services_.Settings());
}

DocumentNameEditorLists oucOutput::DocumentNameLists() const {
    const clsXmlSettings& settings = services_.Settings();
    const ProjectSettings project = ProjectSettings::Load(settings);
    const FileMode fileMode = project.profile.fileMode;
    // The secondary barcode has fields of its own unless it is an alternative to the primary.
    const bool secondary = project.SecondaryInUse() && project.profile.secondary != SecondaryUse::Alternative;
    // Gives <$SEP>, the value macro and then one macro per field: fields A and B of barcode 1 give
    // "<$SEP><BcValue1><A><B>". Without a field list the first two remain.
    const auto barcodeMacros = [&](std::int32_t number) {
        std::string list = "<$SEP><BcValue" + std::to_string(number) + ">";
        MacroContext context;
        if (const auto fields = LoadBarcodeNameMacros(number, settings, context)) {
            for (const auto& field : fields->Entries()) list += "<" + field->Name + ">";
        }
        return list;
    };
    DocumentNameEditorLists lists;
    lists.fileMode = static_cast<std::int32_t>(fileMode);
    lists.defaultTemplate = DefaultDocumentTemplate(fileMode);
    lists.folder = FolderTemplateMacroList(settings);
    // A single folder gets no barcode macros. MultiFolder gets those of barcode 1 and, if it has
    // fields of its own, barcode 2; FolderIdPage gets at most those of barcode 2.
    if (fileMode == FileMode::MultiFolder) lists.folder += barcodeMacros(1);
    if ((fileMode == FileMode::MultiFolder || fileMode == FileMode::FolderIdPage) && secondary) lists.folder += barcodeMacros(2);
    lists.file = "<$CL><$DF><SessionID><ProjName><InpBaseName><InpPage>" + barcodeMacros(1);
    // With a folder ID page the secondary barcode names the folder, so it is kept out of the file
    // part.
    if (secondary && fileMode != FileMode::FolderIdPage) lists.file += barcodeMacros(2);
    lists.ext = "<$CL><InpExt><TIFF><PDF>";
    return lists;
}

}  // namespace sv
