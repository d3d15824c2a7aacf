/*
 * Packs a template box, its caption and its macros into a request; the box goes by pointer, so the
 * editor reaches the caller's control.
 */
#include "panels/ui/PanelViewServices.h"

#include "panels/PanelControls.h"

namespace sv {

void EditFolderTemplate(const PanelViewServices& services, ControlField& box, const std::string& folderList) {
    if (!services.editTemplate) return;
    TemplateEditRequest request;
    request.box = &box;
    request.caption = GetTagValue(box, "title");
    request.folderList = folderList;
    services.editTemplate(request);
}

}  // namespace sv
