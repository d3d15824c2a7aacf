/*
 * Pairs panel models with their Qt views by class-name string. DefaultPanelViews fills the
 * registry with typed factories, and MakeView looks a panel up by its ClassName(), falling back to
 * a blank widget when no factory gives a view. The services are a separate member, usually built
 * by WindowPanelViewServices, and they reach a view only through the MakeView call that creates
 * it, so they need to be set before the first view is made.
 */
#include "shell/ui/PanelViews.h"

#include "editors/MacroPopUpCommands.h"
#include "editors/MacroPopUpMenu.h"
#include "editors/QtPopUpCommands.h"
#include "foundation/ui/HelpDisplay.h"
#include "panels/OptionPanel.h"
#include "panels/oucBarcodeDocs.h"
#include "panels/oucBarcodeRead.h"
#include "panels/oucInput.h"
#include "panels/oucOutput.h"
#include "panels/oucProfile.h"
#include "panels/oucScripts.h"
#include "panels/oucStatus.h"
#include "panels/ui/BarcodeDocsPanelView.h"
#include "panels/ui/BarcodeReadPanelView.h"
#include "panels/ui/InputPanelView.h"
#include "panels/ui/OutputPanelView.h"
#include "panels/ui/ProfilePanelView.h"
#include "panels/ui/ScriptsPanelView.h"
#include "panels/ui/StatusPanelView.h"
#include "reports/ui/ReportsPanelView.h"
#include "shell/ReportsSettingsPanel.h"

#include <QMenu>
#include <QWidget>

#include <functional>
#include <memory>

namespace sv {

namespace {

// A factory of the view of one model class.
template <class Model, class View>
PanelViewFactory ViewOf() {
    return [](OptionPanel& panel, QWidget* parent, const PanelViewServices& services) -> QWidget* {
        // The registry key and the Model type are tied together only by the Add call. If a panel
        // reports a class name but is of another type, the cast gives nullptr and MakeView shows
        // the blank page.
        auto* model = dynamic_cast<Model*>(&panel);
        if (model == nullptr) return nullptr;
        // Chosen at compile time: a view whose constructor takes (model, services, parent) gets
        // the services, any other must take (model, parent). The branch not chosen is not
        // instantiated, so a view needs just one of the two forms.
        if constexpr (std::is_constructible_v<View, Model&, PanelViewServices, QWidget*>) {
            return new View(*model, services, parent);
        } else {
            return new View(*model, parent);
        }
    };
}

}  // namespace

void PanelViewRegistry::Add(const std::string& className, PanelViewFactory factory) {
    // Adding a class name a second time replaces its earlier factory.
    factories_[className] = std::move(factory);
}

QWidget* PanelViewRegistry::MakeView(OptionPanel& panel, QWidget* parent) const {
    const auto it = factories_.find(panel.ClassName());
    if (it != factories_.end()) {
        // A null view is not an error here: control falls through to the blank page, so the caller
        // gets a widget either way. With a parent given, Qt's parent deletes it.
        if (QWidget* view = it->second(panel, parent, services)) return view;
    }
    // The window shows the panel's caption above it; the page itself stays empty.
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromStdString(panel.ClassName() + "View"));
    return page;
}

PanelViewRegistry DefaultPanelViews() {
    PanelViewRegistry views;
    views.Add("oucStatus", ViewOf<oucStatus, StatusPanelView>());
    views.Add("oucInput", ViewOf<oucInput, InputPanelView>());
    views.Add("oucOutput", ViewOf<oucOutput, OutputPanelView>());
    views.Add("oucProfile", ViewOf<oucProfile, ProfilePanelView>());
    views.Add("oucScripts", ViewOf<oucScripts, ScriptsPanelView>());
    views.Add(kReportsPanelClass, ViewOf<ReportsSettingsPanel, ReportsPanelView>());
    views.Add("oucBarcodeRead", ViewOf<oucBarcodeRead, BarcodeReadPanelView>());
    views.Add("oucBarcodeDocs", ViewOf<oucBarcodeDocs, BarcodeDocsPanelView>());
    return views;
}

PanelViewServices WindowPanelViewServices(MacroPopUpMenu& menu, MacroPopUpCommands& commands,
                                          std::function<void()> saveConfig) {
    PanelViewServices services;
    // Menu and commands are captured by reference, so both must outlive these services and every
    // copy of them.
    services.showMacroMenu = [&menu, &commands](const MacroMenuRequest& request) {
        if (request.box == nullptr) return;
        SetPopUpBinding(*request.box, request.bindingText);
        // Set before the menu opens, since a command picked there may use it. A request without a
        // folder leaves the current template as it is.
        if (!request.defaultFolder.empty()) commands.defaultFolderTemplate = request.defaultFolder;
        menu.ShowMacroListMenu(*request.box, request.list, request.afterCommand);
    };
    services.showHelp = [](std::int32_t topic) { ShowHelpTopic(topic); };
    services.saveConfig = std::move(saveConfig);
    return services;
}

}  // namespace sv
