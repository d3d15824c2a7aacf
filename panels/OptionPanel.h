// The option-panel interface: what the registry, the binder and the main window ask of every
// option panel model. A panel is a container of bound controls with a key, a caption and a help
// topic; AfterLoad refreshes the panel from its controls whenever it is opened, BeforeSave puts
// derived values into its controls just before they are written into a document.
// A panel belongs to the thread of the windows.
#pragma once

#include "panels/ControlContainer.h"

#include <cstdint>
#include <string>

namespace sv {

class OptionPanel : public ControlContainer {
public:
    OptionPanel(std::string className, std::string key, std::string caption, std::int32_t nodeColor,
                std::int32_t helpContextNmb)
        : ControlContainer(std::move(className)),
          key_(std::move(key)),
          caption_(std::move(caption)),
          nodeColor_(nodeColor),
          helpContextNmb_(helpContextNmb) {}

    // The panel's key in the registry and the option tree ("oInput").
    virtual std::string Key() const { return key_; }
    // The text of its tree node and of the caption above it ("Input").
    virtual std::string Caption() const { return caption_; }
    virtual std::int32_t NodeColor() const { return nodeColor_; }
    // The help topic of the panel's help button.
    virtual std::int32_t HelpContextNmb() const { return helpContextNmb_; }

    virtual void AfterLoad() {}
    virtual void BeforeSave() {}

private:
    std::string key_;
    std::string caption_;
    std::int32_t nodeColor_;
    std::int32_t helpContextNmb_;
};

}  // namespace sv
