// What the panel views reach in the windows above them: the macro pop-up menu of a template box,
// the name-template editor, the help display, the script test run and saving the working
// configuration. The main window fills them when it registers the views; tests fill them with
// fakes. An empty hook leaves its button without effect.
// The thread of the windows only.
#pragma once

#include "panels/TemplateEditRequest.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace sv {

class ControlField;

// The pop-up menu of a box: its commands and macros ("<$SF><$SD><$SEP><$CPY>"), the binding text
// whose items the commands read (dialog titles, filters), what "<$DD>" puts in ("" for none), and
// what runs once the chosen command has worked on the box (nothing when the menu closes without
// a choice; the menu does not wait for the choice).
struct MacroMenuRequest {
    QLineEdit* box = nullptr;
    std::string bindingText;
    std::string list;
    std::string defaultFolder;
    std::function<void()> afterCommand;
};

struct PanelViewServices;

// The name-template editor on a folder template box (file mode 0) with the box's "title" as its
// caption and the folder macros offered; nothing when the editor hook is empty.
void EditFolderTemplate(const PanelViewServices& services, ControlField& box, const std::string& folderList);

struct PanelViewServices {
    std::function<void(const MacroMenuRequest&)> showMacroMenu;
    std::function<void(const TemplateEditRequest&)> editTemplate;
    std::function<void(std::int32_t topic)> showHelp;
    // The script test run over the current sources: its proposal ("" when nothing is to change).
    std::function<std::string()> findScripts;
    // The working configuration saved (after a pop-up menu's command changed a box).
    std::function<void()> saveConfig;
    // The project document rebuilt from the panels (UpdateConfigDoc), so a check reads the values
    // now shown; empty: none.
    std::function<void()> rebuildProject;
};

}  // namespace sv
