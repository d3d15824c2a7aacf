/*
 * Answers the lister's info commands from small text files instead of real images. RunCommand
 * counts a command, splits it into name and argument, reads the named file again from disk and
 * wraps its facts in a short XML text. An empty text is the answer for whatever it does not know.
 * PathsOf turns the lister's result into plain paths, so that tests can compare it with literal
 * lists.
 */
#include "ListingFixture.h"

#include "foundation/UtilXmlAPI.h"

#include <fstream>
#include <sstream>

namespace sv::test {

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads like an empty one, so both end up as unknown to the fake.
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FakeFacts {
    std::vector<int> pages;
    // -1 means the file has no ICL part, which keeps it apart from an ICL file of 0 items.
    int iclItems = -1;
    bool known = false;
};

FakeFacts ReadFacts(const std::string& path) {
    FakeFacts facts;
    std::string text = ReadAll(path);
    if (text.rfind("icl:", 0) == 0) {
        const auto semi = text.find(';');
        // For "icl:3;pages:1,1" semi is 5, so one character, "3", is converted. Without a
        // semicolon the count is huge and substr stops at the end of the text.
        facts.iclItems = std::stoi(text.substr(4, semi - 4));
        text = semi == std::string::npos ? "" : text.substr(semi + 1);
    }
    if (text.rfind("pages:", 0) != 0) return facts;
    facts.known = true;
    std::stringstream list(text.substr(6));
    for (std::string item; std::getline(list, item, ',');) {
        if (!item.empty()) facts.pages.push_back(std::stoi(item));
    }
    return facts;
}

// "Name[argument]" split; false for another shape.
bool SplitCommand(const std::string& command, std::string& name, std::string& argument) {
    // The first opening bracket and the final closing one are the limits, so brackets inside a
    // path stay in the argument.
    const auto open = command.find('[');
    if (open == std::string::npos || command.back() != ']') return false;
    name = command.substr(0, open);
    argument = command.substr(open + 1, command.size() - open - 2);
    return true;
}

}  // namespace

std::string TempTree::Pages(const std::string& relative, const std::vector<int>& bitDepths) {
    std::string content = "pages:";
    for (std::size_t i = 0; i < bitDepths.size(); ++i) content += (i ? "," : "") + std::to_string(bitDepths[i]);
    return File(relative, content);
}

std::string FakeImage::RunCommand(const std::string& command) {
    // Counted before the command is understood, so unanswered questions show up in the tests'
    // counts too.
    ++asked[command];
    std::string name;
    std::string argument;
    if (!SplitCommand(command, name, argument)) return {};
    if (name == "TiffInfoXml") {
        const auto q = argument.rfind('?');
        const std::string path = q == std::string::npos ? argument : argument.substr(0, q);
        const FakeFacts facts = ReadFacts(path);
        if (!facts.known) return {};
        std::string xml = "<TiffInfo index=\"0\"><format>TIFF</format><pages>" + std::to_string(facts.pages.size()) +
                          "</pages>";
        if (q != std::string::npos) {
            const int page = std::stoi(argument.substr(q + 1));
            // Page numbers start at 1. A page outside the file gets an empty answer, not an error.
            if (page < 1 || page > static_cast<int>(facts.pages.size())) return {};
            xml += "<image number=\"" + std::to_string(page) + "\"><Width>10</Width><BitsPerPixel>" +
                   std::to_string(facts.pages[page - 1]) + "</BitsPerPixel></image>";
        }
        return xml + "</TiffInfo>";
    }
    if (name == "IclInfoXml") {
        const FakeFacts facts = ReadFacts(argument);
        if (facts.iclItems < 0) return {};
        return "<IclInfo><items>" + std::to_string(facts.iclItems) + "</items></IclInfo>";
    }
    if (name == "IclItemInfoXml") {
        const int item = std::stoi(argument.substr(argument.rfind('=') + 1));
        return "<IclItemInfo><front>" + std::to_string(2 * item - 1) + "</front><rear>" + std::to_string(2 * item) +
               "</rear></IclItemInfo>";
    }
    if (name == "HashInfoXml") return "<HashInfo><size>1</size></HashInfo>";
    return {};
}

std::vector<std::string> PathsOf(pugi::xml_node node, const std::string& xpath, const std::string& root) {
    std::vector<std::string> out;
    for (const pugi::xpath_node& hit : SelectNodes(node, xpath)) {
        std::string path = hit.node().attribute("path").value();
        // A path outside root is left whole, so it shows up as a mismatch in the comparison.
        if (path.rfind(root, 0) == 0) path = path.substr(root.size());
        out.push_back(path);
    }
    return out;
}

}  // namespace sv::test
