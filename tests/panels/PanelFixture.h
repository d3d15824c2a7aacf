// What the panel model tests share: a project document with its settings reader and the panel
// services over them.
#pragma once

#include "panels/ControlBinder.h"
#include "panels/PanelServices.h"
#include "panels/ProjectDocument.h"

#include <string>

namespace sv::test {

struct PanelSettings {
    ProjectContext project;
    clsXmlSettings reader;
    PanelServices services;

    PanelSettings() {
        EnsureElementPath(project.configDoc->document_element(), kProjectRootPath, false);
        reader.doc = project.configDoc;
        services.project = &project;
        services.settings = &reader;
    }
    pugi::xml_node Root() const { return SelectSingleNode(project.configDoc->document_element(), kProjectRootPath).node(); }
    // A setting by its backslash path.
    void Set(const std::string& path, const std::string& value) { WriteNodeText(Root(), path, value); }
    // The panel's values become the project's settings.
    void SaveFrom(ControlContainer& panel) {
        project.configDoc = NewProjectDocument();
        SaveSettingsToDoc(panel, project.configDoc, kProjectRootPath);
        reader.doc = project.configDoc;
    }
};

}  // namespace sv::test
