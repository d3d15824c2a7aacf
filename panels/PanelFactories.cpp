/*
 * Hooks the shared services up to the registry and gives it the functions that build panel models
 * by class name. No panel is built here: each function runs when its class is asked for, and those
 * that need the services read them through a reference at that moment. The session and the
 * preferences must therefore be filled in before the panels that use them are created.
 */
#include "panels/PanelFactories.h"

#include "panels/oucBarcodeDocs.h"
#include "panels/oucBarcodeFlags.h"
#include "panels/oucBarcodeRead.h"
#include "panels/frmPreferences.h"
#include "panels/oucInput.h"
#include "panels/oucOutput.h"
#include "panels/oucProfile.h"
#include "panels/oucScripts.h"
#include "panels/oucStatus.h"

namespace sv {

void AddPanelFactories(OptionForms& forms, PanelServices& services) {
    // Overwrites whatever the caller had set, so Loading() follows the registry's own context from
    // here on.
    services.forms = &forms;
    services.project = &forms.Context();
    forms.AddFactory("oucInput", [&services](ProjectContext&) {
        auto input = std::make_unique<oucInput>(services);
        // Checked once, at creation: the panel keeps this pointer even if the services later get
        // another, but the age itself is read anew at each call. Without preferences the hook
        // stays as the panel's constructor left it.
        if (const frmPreferences* preferences = services.preferences) {
            input->monitorAgePreference = [preferences] { return preferences->MonitorAge(); };
        }
        return input;
    });
    forms.AddFactory("oucProfile", [&services](ProjectContext&) { return std::make_unique<oucProfile>(services); });
    forms.AddFactory("oucBarcodeDocs", [&services](ProjectContext&) { return std::make_unique<oucBarcodeDocs>(services); });
    forms.AddFactory("oucBarcodeFlags", [](ProjectContext&) { return std::make_unique<oucBarcodeFlags>(); });
    forms.AddFactory("oucOutput", [&services](ProjectContext&) { return std::make_unique<oucOutput>(services); });
    forms.AddFactory("oucScripts", [](ProjectContext&) { return std::make_unique<oucScripts>(); });
    forms.AddFactory("oucBarcodeRead", [&services](ProjectContext&) { return std::make_unique<oucBarcodeRead>(services); });
    forms.AddFactory("oucStatus", [&services](ProjectContext&) {
        // The session is taken at creation too; with none, the panel starts from
        // default-constructed services.
        StatusPanelServices status = services.run ? StatusPanelServices::Of(*services.run) : StatusPanelServices{};
        // The window that opens the dump may come after the panel.
        status.showExceptions = [&services](const XmlDoc& doc) {
            if (services.showExceptions) services.showExceptions(doc);
        };
        return std::make_unique<oucStatus>(std::move(status));
    });
}

}  // namespace sv
