/*
 * Carries the changing state of a listing: the stop flag, the remembered image answers and the
 * log. BeginBuild installs the stop hook and turns remembering on, StartList clears the results
 * and the stop flag for one list, and EndBuild lets go of both hook and answers. Notify and
 * Aborted share the stop flag, which stays set until the next StartList. Information commands go
 * through RunInfoCommand, whose text is then parsed by QueryInfoXml or by a caller using
 * GetXmlNumber.
 */
#include "listing/ListingContext.h"

#include "foundation/SvError.h"

#include <cmath>

namespace sv {

namespace {

// Line and column (1-based) of a byte offset into a text.
void LineAndColumn(const std::string& text, std::ptrdiff_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

}  // namespace

ListingContext::ListingContext(std::shared_ptr<IImageInfo> image)
    : image_(image ? std::move(image) : MakeVexilonImageInfo()) {}

void ListingContext::SetImage(std::shared_ptr<IImageInfo> image) {
    image_ = image ? std::move(image) : MakeVexilonImageInfo();
    // The remembered answers came from the previous image object and must not be given out for the
    // new one.
    answers_.clear();
}

std::chrono::system_clock::time_point ListingContext::Now() const {
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

void ListingContext::BeginBuild(const StopHook& stop) {
    // Only the address is kept. The stop flag is left alone here, so a build that follows a
    // stopped one needs StartList to clear it.
    stop_ = &stop;
    building_ = true;
    answers_.clear();
}

void ListingContext::StartList() {
    aborted_ = false;
    log_.clear();
    unreadFolders_.clear();
    notFiles_.clear();
}

void ListingContext::EndBuild() {
    // The caller's hook may be destroyed after the build, so the pointer must not stay on it.
    stop_ = &NeverStop();
    building_ = false;
    answers_.clear();
}

bool ListingContext::Aborted() const {
    // Once the hook has said yes it is not asked again, and the answer holds even if the hook
    // would later say no.
    if (!aborted_ && stop_->StopRequested()) aborted_ = true;
    return aborted_;
}

bool ListingContext::Notify(pugi::xml_node& element) {
    if (owner_ && owner_->ItemListCallback(element)) aborted_ = true;
    // The hook is asked here even without an owner, so each notification is also a chance to stop.
    return Aborted();
}

std::string ListingContext::RunInfoCommand(const std::string& command) {
    if (building_) {
        const auto it = answers_.find(command);
        if (it != answers_.end()) return it->second;
    }
    std::string answer = image_->RunCommand(command);
    // An empty answer is remembered as well, so a command without a result is not repeated during
    // the build.
    if (building_) answers_.emplace(command, answer);
    return answer;
}

XmlDoc ListingContext::QueryInfoXml(const std::string& command) {
    return LoadXmlElementClone(RunInfoCommand(command));
}

std::int32_t ListingContext::GetXmlNumber(const std::string& text, const std::string& xpath) {
    if (text.empty()) return 0;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_string(text.c_str());
    if (!result || !doc.document_element()) {
        int line = 0;
        int column = 0;
        LineAndColumn(text, result.offset, line, column);
        AppendLog("Parse Error lxc = " + std::to_string(line) + " : " + std::to_string(column) + "\r\nReason: " +
                  (result ? "no root element" : result.description()) + "\r\nSource: " + text);
        return 0;
    }
    pugi::xml_node node;
    try {
        node = SelectSingleNode(doc.document_element(), xpath).node();
    } catch (const SvError&) {
        // An XPath that cannot be evaluated counts as a missing node and leaves nothing in the
        // log.
        return 0;
    }
    double value = 0;
    if (!node || !IsNumericText(GetNodeText(node), &value)) return 0;
    const double r = std::nearbyint(value);
    // The range is tested before the cast, which is undefined for values that do not fit. Written
    // in the negated form, the test also turns away a NaN.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(r);
}

void ListingContext::AppendLog(const std::string& line) {
    log_ += line;
    log_ += "\r\n";
}

XmlDoc LoadXmlElementClone(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Only XML text is read here: an answer is never taken for a file path.
    if (first == std::string::npos || text[first] != '<') return nullptr;
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_buffer(text.data() + first, text.size() - first) || !doc->document_element()) return nullptr;
    return doc;
}

}  // namespace sv
