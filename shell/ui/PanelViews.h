// The views of the option panels by panel class ("oucStatus" -> its view): the main window asks
// the registry for the view of each panel it shows. A class without a view of its own gets an
// empty page (the window shows the panel's caption above it) until its window is built.
// The thread of the windows only.
#pragma once

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace sv {

class OptionPanel;

// Makes the view of a panel model inside parent; the model outlives the view.
using PanelViewFactory = std::function<QWidget*(OptionPanel& panel, QWidget* parent)>;

class PanelViewRegistry {
public:
    void Add(const std::string& className, PanelViewFactory factory);
    bool Has(const std::string& className) const { return factories_.count(className) != 0; }
    // The view of the panel: its class's, or an empty page named after the class ("oucInputView").
    QWidget* MakeView(OptionPanel& panel, QWidget* parent) const;

private:
    std::map<std::string, PanelViewFactory> factories_;
};

// The registry with the views that exist: the Status panel's.
PanelViewRegistry DefaultPanelViews();

}  // namespace sv
