/*
 * Turns a documents plan into XML text and back, so that it can outlive the run that made it. A
 * plan points at page nodes of the results document, and such handles mean nothing in text, so
 * each page is written as its path attribute and looked up again among the pages of the current
 * pass. Both functions must agree on the element and attribute names. The files left for the next
 * run are not in the text, so a plan read back has that list empty.
 */
#include "processing/DocumentsPlan.h"

#include "foundation/SvError.h"
#include "sessioncore/SessionResults.h"

#include <sstream>
#include <unordered_map>

namespace sv {

namespace {

constexpr const char* kPlanSource = "CreatingDocuments";

std::string ReferenceOf(pugi::xml_node node) { return node.attribute("path").value(); }

void SetPlanAttribute(pugi::xml_node node, const char* name, const std::string& value) {
    // An empty value gets no attribute; reading a missing attribute yields the empty string again,
    // so nothing is lost.
    if (!value.empty()) node.append_attribute(name).set_value(value.c_str());
}

[[noreturn]] void RaiseNoPlan(const std::string& why) {
    RaiseError(err::kGeneral, kPlanSource, "The plan of the documents cannot be read: " + why);
}

}  // namespace

std::string DocumentsPlanText(const DocumentsPlan& plan) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("plan");
    for (const auto& owned : plan.groups) {
        const clsGroupBc& group = *owned;
        pugi::xml_node node = root.append_child("group");
        SetPlanAttribute(node, "path", group.groupFileName);
        SetPlanAttribute(node, "exception", group.exception);
        SetPlanAttribute(node, "image", ReferenceOf(group.nodeGroupImage));
        // Without a folder page the handle is null, its reference is empty and no attribute is
        // written.
        SetPlanAttribute(node, "folder", ReferenceOf(group.nodeFolderImage));
        SetPlanAttribute(node, "bc1", group.bcValue1);
        SetPlanAttribute(node, "bc2", group.bcValue2);
        if (group.disableSimpleCopy) node.append_attribute("noSimpleCopy").set_value("1");
        for (const pugi::xml_node page : group.nodesGroup) node.append_child("page").text().set(ReferenceOf(page).c_str());
    }
    std::ostringstream text;
    doc.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return text.str();
}

DocumentsPlan ReadDocumentsPlan(const XmlDoc& results, const std::string& text) {
    pugi::xml_document doc;
    // A bare plan element is accepted and yields a plan with no groups.
    if (!doc.load_string(text.c_str()) || !doc.child("plan")) RaiseNoPlan("it is no plan");
    // The pages of the pass by their references.
    const pugi::xml_node session = GetSessionNode(results);
    const std::string pass = session.attribute("pass").value();
    std::unordered_map<std::string, pugi::xml_node> pages;
    for (const pugi::xpath_node& file : session.select_nodes(".//file")) {
        if (pass != file.node().attribute("pass").value()) continue;
        // If two images share a reference, emplace keeps the first.
        for (const pugi::xml_node image : file.node().children("image")) pages.emplace(ReferenceOf(image), image);
    }
    // Only the folder reference may be empty, which gives a null node; a reference not found
    // raises, so no group comes back with a page missing.
    const auto page = [&pages](const char* reference, bool required) {
        if (!*reference && !required) return pugi::xml_node();
        const auto found = pages.find(reference);
        if (found == pages.end()) RaiseNoPlan(std::string("the pass holds no page ") + reference);
        return found->second;
    };
    DocumentsPlan plan;
    for (const pugi::xml_node node : doc.child("plan").children("group")) {
        auto group = std::make_unique<clsGroupBc>();
        group->nodeGroupImage = page(node.attribute("image").value(), true);
        group->nodeFolderImage = page(node.attribute("folder").value(), false);
        group->groupFileName = node.attribute("path").value();
        group->exception = node.attribute("exception").value();
        group->bcValue1 = node.attribute("bc1").value();
        group->bcValue2 = node.attribute("bc2").value();
        group->disableSimpleCopy = node.attribute("noSimpleCopy").as_bool();
        for (const pugi::xml_node p : node.children("page")) group->nodesGroup.push_back(page(p.text().get(), true));
        plan.groups.push_back(std::move(group));
    }
    return plan;
}

}  // namespace sv
