#include "reports/SessionSummaries.h"

#include "sessioncore/SessionResults.h"
#include "foundation/FileTimeStamp.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "reports/ResultFiles.h"

#include <array>
#include <cstring>

namespace sv {

namespace {

constexpr const char* kSummaryEnding = ".svr.sum.xml";

// The counted element names, in the order of the summary's attributes.
constexpr std::array<const char*, 6> kCounted = {"file", "image", "Barcode", "document", "report", "Exception"};

std::array<std::size_t, kCounted.size()> CountElements(pugi::xml_document& doc) {
    struct Counter : pugi::xml_tree_walker {
        std::array<std::size_t, kCounted.size()> counts{};
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element) return true;
            for (std::size_t i = 0; i < kCounted.size(); ++i) {
                if (std::strcmp(node.name(), kCounted[i]) == 0) ++counts[i];
            }
            return true;
        }
    } counter;
    doc.traverse(counter);
    return counter.counts;
}

bool IsValidSummary(const XmlDoc& summary, const std::string& resultsPath) {
    const pugi::xml_node root = summary->document_element();
    if (ToLowerText(GetXmlValue(root, "//summary/@path")) != ToLowerText(resultsPath)) return false;
    if (GetXmlValue(root, "//summary/@modif") != GetFileTimeStamp(resultsPath, kFileTimeModified)) return false;
    for (const char* name : kCounted) {
        if (GetXmlValue(root, std::string("//summary/@") + name).empty()) return false;
    }
    return true;
}

}  // namespace

std::string SessionSummaryPath(const std::string& resultsPath) {
    if (!IsResultsFileName(resultsPath)) return resultsPath + ".sum.xml";
    return resultsPath.substr(0, resultsPath.size() - kResultsFileEnding.size()) + kSummaryEnding;
}

XmlDoc LoadSessionSummary(const std::string& resultsPath, SummarySaving& saving) {
    const std::string summaryPath = SessionSummaryPath(resultsPath);
    if (IsExistingFile(summaryPath)) {
        // A summary is only a cache: one that does not parse is built again at once.
        const XmlDoc summary = OpenXml(summaryPath, false, 0.0);
        if (summary && IsValidSummary(summary, resultsPath)) return summary;
    }
    return BuildSessionSummary(resultsPath, saving);
}

XmlDoc BuildSessionSummary(const std::string& resultsPath, SummarySaving& saving) {
    // Stored results are written whole (a new file renamed into place): no wait for a
    // half-written one.
    const XmlDoc doc = OpenXml(resultsPath, false, 0.0);
    if (!doc) return nullptr;
    const auto counts = CountElements(*doc);
    const std::string modif = GetFileTimeStamp(resultsPath, kFileTimeModified);
    for (pugi::xml_node session : doc->document_element().children(kSessionElement)) {
        pugi::xml_node summary = session.append_child("summary");
        for (std::size_t i = 0; i < kCounted.size(); ++i) SetAttribute(summary, kCounted[i], std::to_string(counts[i]));
        SetAttribute(summary, "path", resultsPath);
        SetAttribute(summary, "modif", modif);
        // The input tree goes: folders and files with everything below them.
        for (pugi::xml_node child = session.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            const std::string_view name = child.name();
            if (name == "folder" || name == "file") session.remove_child(child);
            child = next;
        }
    }
    if (!saving.disabled) {
        bool saved = false;
        try {
            saved = SaveXml(doc, SessionSummaryPath(resultsPath), saving.retrySeconds);
        } catch (const SvError&) {
            // A folder that cannot be made: the same as a failed save.
        }
        if (!saved) saving.disabled = true;
    }
    return doc;
}

}  // namespace sv
