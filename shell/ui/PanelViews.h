// The views of the option panels by panel class ("oucStatus" -> its view): the main window asks
// the registry for the view of each panel it shows. A class without a view of its own gets an
// empty page (the window shows the panel's caption above it) until its window is built.
// The thread of the windows only.
#pragma once

#include "panels/ui/PanelViewServices.h"

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace sv {

class MacroPopUpCommands;
class MacroPopUpMenu;
class OptionPanel;

// Makes the view of a panel model inside parent; the model outlives the view.
using PanelViewFactory =
    std::function<QWidget*(OptionPanel& panel, QWidget* parent, const PanelViewServices& services)>;

class PanelViewRegistry {
public:
    void Add(const std::string& className, PanelViewFactory factory);
    bool Has(const std::string& className) const { return factories_.count(className) != 0; }
    // The view of the panel: its class's, or an empty page named after the class ("oucInputView").
    QWidget* MakeView(OptionPanel& panel, QWidget* parent) const;

    // What the views made from now on reach in the window (the main window fills it).
    PanelViewServices services;

private:
    std::map<std::string, PanelViewFactory> factories_;
};

// The registry with the views that exist: the Status, Input, Output, Profile, Imaging Scripts
// and both Barcodes panels'.
PanelViewRegistry DefaultPanelViews();

// The services of the main window's views: its pop-up menu and commands for the template boxes,
// the help display, and what saves the working configuration.
PanelViewServices WindowPanelViewServices(MacroPopUpMenu& menu, MacroPopUpCommands& commands,
                                          std::function<void()> saveConfig);

}  // namespace sv
