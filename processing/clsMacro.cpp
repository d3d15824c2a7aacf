/*
 * Turns one macro table entry into the value and the display texts of a token. A value request
 * goes first to a sub-macro if the table knows it, then to the by-name computation, else to a
 * context node whose selected text is reshaped by the modifier. The name, pop-up and header texts
 * join the entry's own text with the sub-macro's through the same table lookup.
 */
#include "processing/clsMacro.h"

#include "foundation/PageReference.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "processing/BarcodeValueText.h"
#include "processing/MacroText.h"
#include "processing/clsMacros.h"

#include <sys/stat.h>

#include <ctime>

namespace sv {

namespace {

// The last-write time of an existing file in local time, "yyyy/mm/dd hh:mm:ss"; "?" otherwise.
std::string ModifiedTimeText(const std::string& path) {
    struct stat st{};
    // Every failure ends in "?", so a report column is filled even when the file is gone.
    if (path.empty() || !IsExistingFile(path) || ::stat(path.c_str(), &st) != 0) return "?";
    std::tm local{};
    if (!::localtime_r(&st.st_mtime, &local)) return "?";
    char text[32];
    // A full text such as "2024/03/05 14:07:09" takes 19 characters and the terminator, well
    // within the buffer.
    if (std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local) == 0) return "?";
    return text;
}

}  // namespace

void clsMacro::InitNodeType(std::int32_t nType, const std::string& nXPath, const std::string& Modif) {
    nodeType = nType;
    nodeXPath = nXPath;
    nodeModif = Modif;
}

std::string clsMacro::value(clsMacros& table, const std::string& subMacro, const std::string& param,
                            pugi::xml_node parentNode) const {
    if (!subMacro.empty()) {
        if (const auto sub = table.Find(subMacro)) {
            // A sub-macro bound to the group's node has no node type of its own, so it reads from
            // this entry's. The empty name passed on stops the lookup after one level. An unknown
            // sub-macro falls through to this entry's own value.
            const std::int32_t type = sub->nodeType == kMacroNodeOfGroup ? nodeType : sub->nodeType;
            return sub->value(table, {}, param, table.Context().Nodes().NodeByType(type));
        }
    }
    if (nodeType == kMacroByName) return NamedValue(table, param);

    const pugi::xml_node node = parentNode ? parentNode : table.Context().Nodes().NodeByType(nodeType);
    std::string result = node ? NodeValue(table, node) : std::string();
    if (result.empty() && Name == "ProjFolder") result = GetMyDocumentsFolder() + "/Sortivo";
    return result;
}

std::string clsMacro::NodeValue(clsMacros& table, pugi::xml_node node) const {
    const std::string q = nodeXPath.empty() ? GetNodeText(node) : GetXmlValue(node, nodeXPath, "");
    // Only the path modifiers use this fallback to the node's file; an unmodified macro whose
    // XPath selects nothing stays empty.
    const std::string path = q.empty() ? StripPageQuery(node.attribute("path").value()) : q;
    const std::string& m = nodeModif;

    if (m == "count") return std::to_string(SelectNodes(node, nodeXPath).size());
    if (m == "path") return path;
    if (m == "file") return PathLastPart(path);
    if (m == "fld") return PathFolderPart(path);
    if (m == "base") return PathBasePart(path);
    if (m == "ext") return PathExtPart(path);
    if (m == "page") return std::to_string(PageOfReference(node.attribute("path").value()));
    // Empty text gives "", not "0", and the path fallback is not counted.
    if (m == "strlen") return q.empty() ? std::string() : std::to_string(Utf8Length(q));
    if (m == "modif") return ModifiedTimeText(path);
    if (m == "val" || m == "fmt") {
        // A local copy, so the context's chosen format stays as it is whatever the conversion does
        // with it.
        std::int32_t format = table.Context().gBcValueFormat;
        std::string dataType;
        std::string converted = ConvertBarcodeValue(node, format, table.Context().gBcValueReplace, dataType);
        return m == "val" ? converted : BarcodeTextFormatName(format);
    }
    return q;
}

std::string clsMacro::NameExp(const clsMacros& table, const std::string& subMacro) const {
    const auto sub = subMacro.empty() ? nullptr : table.Find(subMacro);
    return sub ? Name + sub->Name : Name;
}

std::string clsMacro::PopupExp(const clsMacros& table, const std::string& subMacro) const {
    const auto sub = subMacro.empty() ? nullptr : table.Find(subMacro);
    return sub ? PopUp + sub->PopUp : PopUp;
}

std::string clsMacro::HeaderExp(const clsMacros& table, const std::string& subMacro) const {
    const auto sub = subMacro.empty() ? nullptr : table.Find(subMacro);
    return sub ? header + sub->header : header;
}

std::string clsMacro::PopupBraceExp(const clsMacros& table, const std::string& subMacro) const {
    const auto sub = subMacro.empty() ? nullptr : table.Find(subMacro);
    // With pop-ups "Bc" and "1" the result is "<Bc1>"; a known sub-macro gets the brackets even if
    // both texts are empty.
    if (sub) return "<" + PopUp + sub->PopUp + ">";
    return PopUp.empty() ? std::string() : "<" + PopUp + ">";
}

}  // namespace sv
