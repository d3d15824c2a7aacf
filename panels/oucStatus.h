// The Status panel: shows a running session (its id and pass, the counts of files, pages,
// barcodes, documents and exceptions, the last exception, the phase, the file and page being
// worked on and the messages of the live status document). It edits no setting. It is the
// engine's status panel and the listing's list owner: the main window connects it while a
// window exists. A view (panels/ui) shows its fields; the rules of what is shown live here.
// The thread of the windows only.
#pragma once

#include "sessioncore/EngineServices.h"
#include "listing/IListOwner.h"
#include "panels/OptionPanel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sv {

// Colours of the exception fields (RGB values as the panel stores them).
inline constexpr std::int32_t kStatusColorBlack = 0;
inline constexpr std::int32_t kStatusColorRed = 255;

class RunState;

// What the panel reaches outside itself; an empty one stands for no session (no run active, no
// results document).
struct StatusPanelServices {
    // A run is active (Stop enabled).
    std::function<bool()> isProcessing;
    // The current session's results document (null before the first session).
    std::function<XmlDoc()> sessionDoc;
    // "View All": writes the exceptions dump of the document and opens it; empty: nothing.
    std::function<void(const XmlDoc&)> showExceptions;

    // The run state's answers (it must outlive the panel); showExceptions stays empty.
    static StatusPanelServices Of(RunState& run);
};

class oucStatus : public OptionPanel, public IStatusPanel, public IListOwner {
public:
    explicit oucStatus(StatusPanelServices services = {});

    // Shows the live status document (not changed); a document event before the session has a
    // results document enables "View All" and shows only the messages (a start that failed).
    void UpdateStatus(const XmlDoc& statusDoc) override;
    // txtOut becomes the text, or gets it appended; then pending events run.
    void DisplayText(const std::string& text, bool bAdd) override;
    // A listed `file` or `image` shows as the current file and page; then pending events run.
    // True (stop listing) once no run is active, for every element.
    bool ItemListCallback(pugi::xml_node& element) override;

    // "View All": the exceptions dump of the session's results document.
    void ViewAllClicked();

    // The colour of the label "Exceptions:", the count and the last exception.
    std::int32_t ExceptionColor() const { return exceptionColor_; }

    // Called after every change of what the panel shows (the view repaints); may be empty.
    std::function<void()> onShown;

private:
    // txtOut: the status document's messages, one paragraph each.
    void ShowMessages(pugi::xml_node root);
    void ShowCurrentPath(const std::string& path);
    void Shown();

    StatusPanelServices services_;
    std::int32_t exceptionColor_ = kStatusColorBlack;
};

}  // namespace sv
