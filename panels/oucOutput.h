// The Output panel: where output goes (output root, exceptions folder), how documents are named
// (the document name template, the unique counter digits), which pages documents leave out, and
// what happens with a page without Document ID, an existing document and a barcode value holding
// characters a file name cannot hold. In Barcode Reporting only the folders show. Its template box
// txtFileOut_ is where a barcode field rename carries the new macro name.
// One thread, like every control model.
#pragma once

#include "panels/OptionPanel.h"
#include "panels/PanelServices.h"
#include "sessioncore/ProjectSettings.h"

#include <string>

namespace sv {

// The default document name template of a file mode (Doc\FileMode): the output folder, below it
// the primary (102) or secondary (103) barcode value, and the primary value as the name with the
// input's extension; empty for another mode.
std::string DefaultDocumentTemplate(FileMode fileMode);

// The characters a replacement text may not hold (a colon only from the third character on).
inline constexpr std::string_view kForbiddenReplacementChars = "?:*|<>";

// What the document name editor offers for the current settings: the mode's default template and
// the macro lists of the folder, file and extension parts (the barcode field macros of barcode 1,
// and of barcode 2 while it has fields of its own).
struct DocumentNameEditorLists {
    std::int32_t fileMode = 0;  // Doc\FileMode
    std::string defaultTemplate;
    std::string folder;
    std::string file;
    std::string ext;
};

class oucOutput : public OptionPanel {
public:
    explicit oucOutput(PanelServices& services);

    // 56 in Barcode Reporting, else 55.
    std::int32_t HelpContextNmb() const override;
    // Runs the refresh.
    void AfterLoad() override;
    // Rebuilds the project document (not while a project loads), then shows and enables the
    // controls as the profile and the chosen replacement rule say.
    void Refresh();

    // The lists of the document name Edit button, and of the exceptions folder's Edit button.
    DocumentNameEditorLists DocumentNameLists() const;
    std::string ExceptionsFolderMacroList() const;

private:
    bool ReportingMode() const;

    PanelServices& services_;
};

}  // namespace sv
