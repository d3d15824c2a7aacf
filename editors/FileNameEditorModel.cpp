#include "editors/FileNameEditorModel.h"

#include "editors/VxvOpenDlg.h"
#include "foundation/MessageBox.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "panels/PanelControls.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroTokens.h"
#include "platform/vexilon/objects/VxCxImage.h"
#include "sessioncore/ProjectSettings.h"
#include "sessioncore/RunState.h"

namespace sv {

namespace {

constexpr const char* kFileBox = kSampleFileBox;
constexpr const char* kPageBox = kSamplePageBox;
constexpr const char* kValueBox = kSampleValueBox;
constexpr const char* kValue2Box = kSampleValue2Box;
constexpr const char* kGroupIndexBox = kSampleGroupIndexBox;
constexpr std::int32_t kMaxSampleNumber = 9999;

}  // namespace

FileNameEditorModel::FileNameEditorModel(RunState& run, const clsXmlSettings& settings)
    : run_(run), settings_(settings), macros_(context_, settings) {
    const std::string defaultFile = DefaultSampleFileSetting();
    AddSampleBox(kFileBox, kSampleFileSetting, defaultFile);
    AddSampleBox(kPageBox, kSamplePageSetting, kDefaultSamplePage);
    AddSampleBox(kValueBox, kSampleValueSetting, kDefaultSampleValue);
    AddSampleBox(kValue2Box, kSampleValue2Setting, kDefaultSampleValue2);
    AddSampleBox(kGroupIndexBox, kSampleGroupIndexSetting, kDefaultSampleGroupIndex);
    sample_.AddOther("cmdBrowseInputFile");
    for (std::int32_t i = 0; i < 4; ++i) sample_.AddOther("cmdRead1" + std::to_string(i));
    BuildMacroTable(macros_);
}

void FileNameEditorModel::AddSampleBox(const char* name, const char* setting, const std::string& text) {
    std::string tag = std::string("Node[") + setting + "]";
    if (std::string(name) == kFileBox) tag += "default[" + text + "]";
    ControlField& field = sample_.AddTextBox(name, tag, text);
    field.OnChange([this](ControlField& changed) { SampleChanged(changed); });
}

void FileNameEditorModel::SampleChanged(ControlField& field) {
    if (normalising_) return;
    std::string normal = field.Text();
    if (field.Name() == kFileBox) normal = TrimBlanks(normal);
    if (field.Name() == kPageBox || field.Name() == kGroupIndexBox) normal = ToInteger(normal, 1, kMaxSampleNumber);
    if (normal != field.Text()) {
        normalising_ = true;
        field.SetText(normal);
        normalising_ = false;
    }
    ValidateTemplate();
}

SampleValues FileNameEditorModel::Samples() const {
    SampleValues values;
    values.file = sample_.Control(kFileBox).Text();
    values.page = sample_.Control(kPageBox).Text();
    values.barcode1 = sample_.Control(kValueBox).Text();
    values.barcode2 = sample_.Control(kValue2Box).Text();
    values.groupIndex = sample_.Control(kGroupIndexBox).Text();
    values.groupIndexShown = sample_.Control(kGroupIndexBox).Enabled();
    return values;
}

void FileNameEditorModel::Init(ControlField* textBox, std::int32_t fileMode, const std::string& defaultTemplate) {
    for (TemplatePart& part : parts_) part = TemplatePart{};
    textBox_ = textBox;
    sCaption_ = textBox != nullptr ? GetTagValue(*textBox, "title") : std::string();
    fileMode_ = fileMode;
    sDefault_ = defaultTemplate;
    double isVal = 0;
    bIsVal_ = textBox != nullptr && IsNumericText(GetTagValue(*textBox, "isVal"), &isVal) && isVal != 0;
    context_.gDefaultExt.clear();
    context_.gReportName.clear();
    defaultFolder_.clear();
    defaultFile_.clear();
    BuildMacroTable(macros_);
    RefreshBarcodeNameMacros(macros_);
    if (textBox != nullptr) {
        const NameTemplateParts split = SplitTemplateParts(textBox->Text());
        parts_[0].text = split.folder;
        parts_[1].text = split.file;
        parts_[2].text = split.ext;
    }
}

void FileNameEditorModel::Init(const TemplateEditRequest& request) {
    Init(request.box, request.fileMode, request.defaultTemplate);
    if (!request.caption.empty()) sCaption_ = request.caption;
    parts_[0].cList = request.folderList;
    parts_[1].cList = request.fileList;
    parts_[2].cList = request.extList;
    context_.gDefaultExt = request.defaultExt;
    context_.gReportName = request.reportName;
}

bool FileNameEditorModel::Offers(const std::string& macro) const {
    for (const TemplatePart& part : parts_) {
        if (part.cList.find(macro) != std::string::npos) return true;
    }
    return false;
}

void FileNameEditorModel::SetSampleEnabled() {
    sample_.Control(kPageBox).SetEnabled(Offers("<InpPage>"));
    sample_.Control(kFileBox).SetEnabled(Offers("<InpFile>") || Offers("<InpBaseName>") || Offers("<InpExt>") ||
                                         Offers("<i"));
    sample_.Control(kValueBox).SetEnabled(Offers("<BcValue1"));
    sample_.Control(kValue2Box).SetEnabled(Offers("<BcValue2"));
    sample_.Control(kGroupIndexBox).SetEnabled(Offers("<BcValue"));
}

void FileNameEditorModel::Activate() {
    std::string defaultTemplate = TrimBlanks(sDefault_);
    if (defaultTemplate.empty() && textBox_ != nullptr) defaultTemplate = TrimBlanks(GetTagValue(*textBox_, "default"));
    const NameTemplateParts split = SplitTemplateParts(defaultTemplate);
    defaultFolder_ = split.folder;
    defaultFile_ = split.file;
    defaultEnabled_ = !defaultTemplate.empty();
    SetSampleEnabled();
    for (TemplatePart& part : parts_) part.shown = !part.text.empty() || !part.cList.empty();
    caption_ = std::string(parts_[1].shown ? "File" : "Folder") + " Name Editor - " + sCaption_;
    ValidateTemplate();
}

void FileNameEditorModel::SetPartText(TemplatePartId id, const std::string& text) {
    TemplatePart& part = parts_[static_cast<int>(id)];
    if (part.text == text) return;
    part.text = text;
    ValidateTemplate();
}

void FileNameEditorModel::SetPartList(TemplatePartId id, const std::string& cList) {
    parts_[static_cast<int>(id)].cList = cList;
}

std::string FileNameEditorModel::GetTemplateText() const {
    return sv::GetTemplateText({parts_[0], parts_[1], parts_[2]});
}

bool FileNameEditorModel::IsFileTemplate() const { return sv::IsFileTemplate({parts_[0], parts_[1], parts_[2]}); }

void FileNameEditorModel::ValidateTemplate() {
    if (loadingConfig && loadingConfig()) return;
    TemplateCheckInput input{parts_[0], parts_[1], parts_[2], bIsVal_, fileMode_};
    const TemplateCheckResult checked = sv::ValidateTemplate(macros_, input, [this] {
        const std::string nameTemplate =
            documentTemplate ? documentTemplate() : OutputSettings::Load(settings_).fileName;
        return BuildSampleDocument(run_, macros_, Samples(), nameTemplate);
    });
    error_ = checked.error;
    result_ = checked.result;
    valid_ = checked.valid;
    if (onChange) onChange();
}

void FileNameEditorModel::Default() {
    if (parts_[0].shown && parts_[0].cList.find("<$DD>") != std::string::npos) {
        SetPartText(TemplatePartId::Folder, defaultFolder_);
    }
    if (parts_[1].shown && parts_[1].cList.find("<$DF>") != std::string::npos) {
        SetPartText(TemplatePartId::File, defaultFile_);
    }
    if (parts_[2].shown) {
        std::string plain;
        try {
            plain = macros_.Expand("<DfltExt>", true);
        } catch (const std::exception&) {
            plain.clear();
        }
        const std::string& defaultExt = context_.gDefaultExt;
        SetPartText(TemplatePartId::Extension, plain == defaultExt ? "<DfltExt>" : defaultExt);
    }
}

bool FileNameEditorModel::Ok() {
    if (!valid_) return false;
    if (textBox_ != nullptr) textBox_->SetText(parts_[1].cList.empty() ? parts_[0].text : GetTemplateText());
    Cancel();
    return true;
}

void FileNameEditorModel::Cancel() {
    if (storeSamples) storeSamples();
}

void FileNameEditorModel::UseInputSourceSample() {
    sample_.Control(kFileBox).SetText(DefaultSampleFile(settings_));
}

std::string FileNameEditorModel::SampleFileStart() const {
    const std::string file = ToSlashPath(sample_.Control(kFileBox).Text());
    if (IsExistingFile(file)) return file;
    for (const std::string& path : {file, DefaultSampleFile(settings_)}) {
        if (path.empty()) continue;
        const std::string folder = NearestExistingFolder(path);
        if (!folder.empty()) return AddBackslash(folder) + "*.*";
    }
    return AddBackslash(GetMyDocumentsFolder()) + "*.*";
}

bool FileNameEditorModel::SelectSampleFile(VxvOpenDlg& dialog) {
    dialog.setFileName(SampleFileStart());
    dialog.MaxThumbPages = 1;
    if (dialog.VxCx) {
        dialog.VxCx->SetParam("PdfReadReadMode", "1");
        dialog.VxCx->SetParam("PdfImageMinimizeBpp", "0");
        dialog.VxCx->SetParam("PdfImageMinImageWidth", "-98765");
        dialog.VxCx->SetParam("PdfImageMinImageHeight", "-98765");
    }
    if (!dialog.OpenDialog()) return false;
    sample_.Control(kFileBox).SetText(dialog.fileName());
    sample_.Control(kPageBox).SetText(std::to_string(dialog.PageNmb()));
    return true;
}

void FileNameEditorModel::GenerateSample(std::int32_t n) {
    sample_.Control(n == 2 ? kValue2Box : kValueBox).SetText(GenerateSampleValue(settings_, n));
}

void FileNameEditorModel::ReadSample(std::int32_t index) {
    if (reader == nullptr || reader->IsProcessing()) return;
    if (!reader->Configure()) {
        ShowMessage(kConfigureReadingMessage);
        return;
    }
    if (!IsExistingFile(ToSlashPath(sample_.Control(kFileBox).Text()))) {
        if (!selectSampleFile || !selectSampleFile()) return;
    }
    const SampleValues values = Samples();
    const XmlDoc doc = reader->Read(ToSlashPath(values.file), values.page.empty() ? "1" : values.page);
    const SampleBarcodeChoice choice = ChooseSampleBarcode(doc, index, reader->IsReportingMode());
    if (!choice.exception.empty()) ShowMessage(choice.exception);
    if (!choice.message.empty()) {
        ShowMessage(choice.message);
        return;
    }
    PutSampleValue(index, choice.barcode);
}

void FileNameEditorModel::PutSampleValue(std::int32_t index, pugi::xml_node barcode) {
    std::string message;
    const std::string text = SampleBarcodeText(barcode, settings_, message);
    if (!message.empty()) ShowMessage(message);
    if (text.empty()) return;
    sample_.Control(index == 0 ? kValueBox : kValue2Box).SetText(text);
}

MacroSampleList FileNameEditorModel::ShowMacrosList() {
    MacroSampleList list;
    for (const TemplatePart& part : parts_) list.AddBox(macros_, part.cList, part.text);
    return list;
}

}  // namespace sv
