// The name-template editor without its window: the three template parts with the macros each
// part's box offers, the calling template box, the checks and their texts (error line, result,
// whether OK is enabled, the caption), Default, OK and Cancel, the sample data (bound controls
// under Sample\... of the project), values generated or read from a sample image, and the list
// of the macro sample grid. The editor expands templates with a macro table and context of its
// own, so checking a template never touches a running session's.
// A view shows these fields and sets them; one thread, the windows'.
#pragma once

#include "editors/MacroSampleList.h"
#include "editors/SampleData.h"
#include "editors/SampleReader.h"
#include "editors/TemplateCheck.h"
#include "panels/ControlContainer.h"
#include "panels/TemplateEditRequest.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace sv {

class RunState;
class VxvOpenDlg;

// The parts of a template, in the order of the boxes.
enum class TemplatePartId { Folder = 0, File = 1, Extension = 2 };
inline constexpr std::array<const char*, 3> kTemplatePartNames{"Folder", "File", "Extension"};

// The sample boxes, in the order of the frame.
inline constexpr const char* kSampleFileBox = "txtInputFile_";
inline constexpr const char* kSamplePageBox = "txtInputImage_";
inline constexpr const char* kSampleValueBox = "txtBcValue_";
inline constexpr const char* kSampleValue2Box = "txtBcValue2_";
inline constexpr const char* kSampleGroupIndexBox = "txtGroupIdx_";
inline constexpr std::array<const char*, 5> kSampleBoxes{kSampleFileBox, kSamplePageBox, kSampleValueBox,
                                                         kSampleValue2Box, kSampleGroupIndexBox};

// The messages of the sample read.
inline constexpr const char* kConfigureReadingMessage = "Configure barcode reading parameters on Barcodes panel.";

class FileNameEditorModel {
public:
    // run: the program's run state (session header values, whether a run is active); settings:
    // the project the templates and samples are read from. Both must outlive the model.
    FileNameEditorModel(RunState& run, const clsXmlSettings& settings);
    FileNameEditorModel(const FileNameEditorModel&) = delete;
    FileNameEditorModel& operator=(const FileNameEditorModel&) = delete;

    clsMacros& Macros() { return macros_; }
    MacroContext& Context() { return context_; }
    // The elements of the sample document the macros read.
    const MacroCursor& Nodes() const { return cursor_; }
    // The sample boxes txtInputFile_, txtInputImage_, txtBcValue_, txtBcValue2_, txtGroupIdx_
    // (bound under Sample\...), and the buttons cmdBrowseInputFile, cmdRead1 (0 to 3), cmdDefault.
    ControlContainer& SampleControls() { return sample_; }
    SampleValues Samples() const;

    // ---- Opening ----
    // Prepares the editor for one template box: the parts emptied and set from the box's text
    // (split at "|", not expanded), the offered lists emptied, the file mode and default kept,
    // bIsVal from the box's "isVal" item, <DfltExt>, <ReportName> and the default parts cleared. The macro
    // table is built again for the current project.
    void Init(ControlField* textBox, std::int32_t fileMode, const std::string& defaultTemplate);
    // Init, the caption, the offered lists, <DfltExt> and <ReportName> of an Edit button's request.
    void Init(const TemplateEditRequest& request);
    // What every showing does: the default parts, Default's and the sample boxes' enabled
    // states, the boxes shown, the caption, then the checks.
    void Activate();

    // ---- The parts ----
    const TemplatePart& Part(TemplatePartId id) const { return parts_[static_cast<int>(id)]; }
    // A part's text changed (typed, or set by a command): the checks run again.
    void SetPartText(TemplatePartId id, const std::string& text);
    void SetPartList(TemplatePartId id, const std::string& cList);
    std::string GetTemplateText() const;
    bool IsFileTemplate() const;

    // ---- The checks ----
    // Runs the checks (nothing while a project loads); the texts below then hold their outcome.
    void ValidateTemplate();
    const std::string& ErrorText() const { return error_; }
    const std::string& ResultText() const { return result_; }
    // OK is enabled, and the texts are shown black, only for a valid template.
    bool Valid() const { return valid_; }
    // "File Name Editor - " or "Folder Name Editor - " and the box's title.
    const std::string& Caption() const { return caption_; }
    bool DefaultEnabled() const { return defaultEnabled_; }
    std::int32_t FileMode() const { return fileMode_; }
    bool IsVal() const { return bIsVal_; }
    // gDefaultFolderTemplate, gDefaultFileTemplate: what "<$DD>" and "<$DF>" put into a box.
    const std::string& DefaultFolderTemplate() const { return defaultFolder_; }
    const std::string& DefaultFileTemplate() const { return defaultFile_; }
    // gDefaultExt: the text behind <DfltExt>.
    std::string& DefaultExt() { return context_.gDefaultExt; }

    // ---- Buttons ----
    // Default: the folder and file parts that offer "<$DD>", "<$DF>" take the default parts;
    // the extension "<DfltExt>" for a plain default extension, else the default extension's
    // template.
    void Default();
    // OK: the template goes into the calling box (a folder template as the folder part stands;
    // otherwise the three trimmed parts joined by "|"); the samples are stored. False, changing
    // nothing, while the template is not valid.
    bool Ok();
    // Cancel (and closing): the samples are stored; the box keeps its text.
    void Cancel();

    // ---- Sample data ----
    void UseInputSourceSample();
    // Where the sample file picker starts: the sample file when it exists, else "*.*" in the
    // nearest existing folder of the sample file, of the input sources' sample, or the documents
    // folder.
    std::string SampleFileStart() const;
    // Lets the user pick the sample file and page in the image open dialog (PDF pages read as
    // images, no minimum size); true when picked, the boxes then hold the choice.
    bool SelectSampleFile(VxvOpenDlg& dialog);
    // Generate: a value fitting barcode definition n (1, 2) into its sample box.
    void GenerateSample(std::int32_t n);
    // Read from image: the primary (index 0) or secondary (1) sample value read from the sample
    // image with the project's barcode settings. Messages go to message boxes.
    void ReadSample(std::int32_t index);
    // The list of the macro sample grid, made from the three boxes (folder, file, extension).
    MacroSampleList ShowMacrosList();

    // ---- Services ----
    // The sample read (null: Read from image does nothing).
    ISampleReader* reader = nullptr;
    // Lets the user pick the sample file and page (the image picker): true when picked.
    std::function<bool()> selectSampleFile;
    // Stores the samples into the project document (the main window's rebuild); empty: none.
    std::function<void()> storeSamples;
    // True while a project loads (no checks then); empty: never.
    std::function<bool()> loadingConfig;
    // The Output panel's document name template the sample's output document is named by;
    // empty: the project's Doc\FileName.
    std::function<std::string()> documentTemplate;
    // Called after every check, so a view shows the new texts.
    std::function<void()> onChange;

private:
    void AddSampleBox(const char* name, const char* setting, const std::string& text);
    void SampleChanged(ControlField& field);
    void SetSampleEnabled();
    bool Offers(const std::string& macro) const;
    void PutSampleValue(std::int32_t index, pugi::xml_node barcode);

    RunState& run_;
    const clsXmlSettings& settings_;
    MacroContext context_;
    MacroCursor cursor_;  // the sample document, which the editor's context always walks
    MacroCursorScope walk_{context_, cursor_};
    clsMacros macros_;
    ControlContainer sample_{"frmFileNameEditor"};
    std::array<TemplatePart, 3> parts_;
    ControlField* textBox_ = nullptr;
    std::string sCaption_;
    std::int32_t fileMode_ = 0;
    std::string sDefault_;
    bool bIsVal_ = false;
    std::string defaultFolder_;
    std::string defaultFile_;
    std::string error_;
    std::string result_;
    bool valid_ = false;
    std::string caption_ = "File\\Folder Name Editor";
    bool defaultEnabled_ = false;
    bool normalising_ = false;
};

}  // namespace sv
