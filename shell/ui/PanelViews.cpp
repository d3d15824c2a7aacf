#include "shell/ui/PanelViews.h"

#include "panels/OptionPanel.h"
#include "panels/oucStatus.h"
#include "panels/ui/StatusPanelView.h"

#include <QWidget>

namespace sv {

void PanelViewRegistry::Add(const std::string& className, PanelViewFactory factory) {
    factories_[className] = std::move(factory);
}

QWidget* PanelViewRegistry::MakeView(OptionPanel& panel, QWidget* parent) const {
    const auto it = factories_.find(panel.ClassName());
    if (it != factories_.end()) {
        if (QWidget* view = it->second(panel, parent)) return view;
    }
    // The window shows the panel's caption above it; the page itself stays empty.
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromStdString(panel.ClassName() + "View"));
    return page;
}

PanelViewRegistry DefaultPanelViews() {
    PanelViewRegistry views;
    views.Add("oucStatus", [](OptionPanel& panel, QWidget* parent) -> QWidget* {
        auto* status = dynamic_cast<oucStatus*>(&panel);
        return status != nullptr ? new StatusPanelView(*status, parent) : nullptr;
    });
    return views;
}

}  // namespace sv
