/*
 * Turns the live status document into the texts, visibility and colour of the panel's fields, and
 * reports each such change through onShown. UpdateStatus copies the attributes of the document's
 * root, then adds what is derived from them, and lets a Path child element override the current
 * file and page. Between such updates ItemListCallback and DisplayText change single fields and
 * let pending events run. Whether a run is active and which results document is current is asked
 * from the services at each use, not remembered.
 */
#include "panels/oucStatus.h"

#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/DoEvents.h"
#include "foundation/PageReference.h"
#include "foundation/SvError.h"
#include "processing/ProcessingHelpers.h"

#include <cstring>

namespace sv {

namespace {

constexpr std::size_t kCurrentPathLimit = 80;

// The texts of the panel and the attribute of the root `Status` each shows, in the order they
// are filled.
struct ShownAttribute {
    const char* control;
    const char* attribute;
};
constexpr ShownAttribute kShownAttributes[] = {
    {"lblSessionID", "SessionId"}, {"lblPass", "Pass"},         {"txtTF", "InputFileCount"},
    {"txtTP", "InputPageCount"},   {"txtPP", "MeasuredPageCount"}, {"txtPB", "BarcodesCount"},
    {"txtPE", "ExceptionsCount"},  {"txtEX", "LastException"},  {"lblCF", "Path"},
    {"txtCP", "Page"},             {"lblPhase", "Phase"},       {"txtPD", "DocumentsCount"},
};

// Line feeds as CR LF, the line breaks of the message box.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line feed that already follows a carriage return is left alone, so "a\nb" becomes
        // "a\r\nb" and "a\r\nb" stays unchanged. The test of i keeps the look back from going
        // before the first character.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

// The lambdas hold a reference to the run state and ask it anew on each call, so they follow a
// session that starts after the panel was built.
StatusPanelServices StatusPanelServices::Of(RunState& run) {
    return {[&run] { return run.IsProcessing(); }, [&run] { return run.SessionDoc(); }, {}};
}

oucStatus::oucStatus(StatusPanelServices services)
    : OptionPanel("oucStatus", "oStatus", "Status", 0, 58), services_(std::move(services)) {
    if (!services_.isProcessing) services_.isProcessing = [] { return false; };
    if (!services_.sessionDoc) services_.sessionDoc = [] { return XmlDoc(); };
    AddTextBox("lblSessionID", {});
    AddTextBox("lblPass", {});
    AddTextBox("txtPB", {}, "0");
    AddTextBox("lblPhase", {});
    AddTextBox("txtTF", {}, "0");
    AddOther("lblPD");
    AddTextBox("txtPD", {}, "0");
    AddTextBox("txtTP", {}, "0");
    AddOther("lblPE");
    AddTextBox("txtPE", {}, "0");
    AddTextBox("txtEX", {});
    AddOther("cmdViewExceptions").SetEnabled(false);
    AddTextBox("lblCF", {});
    AddTextBox("txtCP", {});
    AddTextBox("txtOut", {});
    AddTextBox("txtPP", {}, "0").SetVisible(false);
}

void oucStatus::UpdateStatus(const XmlDoc& statusDoc) {
    Control("cmdViewExceptions").SetEnabled(statusDoc != nullptr);
    // Without a status document the texts and the exception colour keep their last values; only
    // the button changes.
    if (statusDoc == nullptr) {
        Shown();
        return;
    }
    const pugi::xml_node root = statusDoc->document_element();
    // Before a session has results only a start that failed has something to say: its message.
    if (services_.sessionDoc() == nullptr) {
        ShowMessages(root);
        Shown();
        return;
    }
    for (const ShownAttribute& shown : kShownAttributes) {
        // A missing attribute reads as an empty string, so it clears its field, even one that
        // started as "0".
        Control(shown.control).SetText(root.attribute(shown.attribute).as_string());
    }
    // The current file is shown shortened wherever it comes from.
    Control("lblCF").SetText(ShortenPathForDisplay(Control("lblCF").Text(), kCurrentPathLimit));
    // An empty count hides the documents field and its label, while a count of "0" stays visible.
    const bool documents = !Control("txtPD").Text().empty();
    Control("txtPD").SetVisible(documents);
    Control("lblPD").SetVisible(documents);

    const std::string& exceptions = Control("txtPE").Text();
    exceptionColor_ = exceptions.empty() || exceptions == "0" ? kStatusColorBlack : kStatusColorRed;

    ShowMessages(root);

    // Has to follow the attribute loop, which would otherwise overwrite the file and page taken
    // from this element.
    if (const pugi::xml_node path = root.child("Path")) ShowCurrentPath(path.child_value());
    Shown();
}

void oucStatus::ShowMessages(pugi::xml_node root) {
    std::string out;
    for (const pugi::xml_node message : root.children("Message")) {
        if (!out.empty()) out += "\r\n\r\n";
        out += WithCrLf(message.child_value());
    }
    Control("txtOut").SetText(out);
}

void oucStatus::DisplayText(const std::string& text, bool bAdd) {
    ControlField& out = Control("txtOut");
    out.SetText(bAdd ? out.Text() + text : text);
    Shown();
    DoEvents();
}

bool oucStatus::ItemListCallback(pugi::xml_node& element) {
    const char* name = element.name();
    if (std::strcmp(name, "file") == 0 || std::strcmp(name, "image") == 0) {
        ShowCurrentPath(element.attribute("path").as_string());
        Shown();
        DoEvents();
    }
    // Asked after the events have run, so a run that ends while they are handled stops the listing
    // at this very element.
    return !services_.isProcessing();
}

void oucStatus::ViewAllClicked() {
    // The document is fetched at the click and can be null, as the button is enabled by a status
    // document alone.
    if (services_.showExceptions) services_.showExceptions(services_.sessionDoc());
}

void oucStatus::ShowCurrentPath(const std::string& path) {
    Control("lblCF").SetText(ShortenPathForDisplay(StripPageQuery(path), kCurrentPathLimit));
    // Starts empty outside the try block, so that a failed page lookup clears the field instead of
    // leaving the page of the previous file.
    std::string page;
    try {
        page = GetPageNumberText(path);
    } catch (const SvError&) {
        // A page number beyond the 32-bit range is not shown; the path still is.
    }
    Control("txtCP").SetText(page);
}

void oucStatus::Shown() {
    if (onShown) onShown();
}

}  // namespace sv
