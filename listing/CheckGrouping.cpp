// The check grouping of the item lister: ICL items and front/rear pairs of listed images become
// `check` elements, each below a copy of its front's file element.
#include "listing/VxItems.h"

#include "foundation/UtilStrings.h"
#include "listing/ListingContext.h"
#include "listing/basPageList.h"

#include <vector>

namespace sv {

namespace {

// The file element with its attributes, its FileInfo and IclInfo children, appended to root.
pugi::xml_node AppendFileCopy(pugi::xml_node root, pugi::xml_node file) {
    pugi::xml_node copy = root.append_child(file.name());
    for (pugi::xml_attribute attr : file.attributes()) copy.append_copy(attr);
    for (pugi::xml_node child : file.children()) {
        const std::string name = child.name();
        if (name == "FileInfo" || name == "IclInfo") copy.append_copy(child);
    }
    return copy;
}

bool IsIclFile(pugi::xml_node file) { return std::string(file.attribute("icl").value()) == "1"; }

void AppendSideImage(pugi::xml_node check, pugi::xml_node iclItem, const char* side) {
    const pugi::xml_node file = iclItem.parent();
    const std::string wanted = std::string(file.attribute("path").value()) + "?image=" +
                               std::to_string(iclItem.attribute(side).as_int(0));
    for (pugi::xml_node image : file.children("image")) {
        if (wanted == image.attribute("path").value()) {
            pugi::xml_node copy = check.append_copy(image);
            SetAttribute(copy, "side", side);
            return;
        }
    }
}

void AddIclChecks(const XmlDoc& raw, pugi::xml_node root, ListingContext& context) {
    for (const pugi::xpath_node& hit : SelectNodes(raw->root(), "//file[@icl='1']")) {
        const pugi::xml_node file = hit.node();
        pugi::xml_node fileCopy = AppendFileCopy(root, file);
        for (pugi::xml_node iclItem : file.children("iclItem")) {
            if (context.Aborted()) return;
            pugi::xml_node check = fileCopy.append_child("check");
            for (pugi::xml_attribute attr : iclItem.attributes()) check.append_copy(attr);
            for (pugi::xml_node info : iclItem.children("IclItemInfo")) check.append_copy(info);
            SetAttribute(check, "type", "iclItem");
            AppendSideImage(check, iclItem, "front");
            AppendSideImage(check, iclItem, "rear");
            context.Notify(check);
        }
    }
}

std::string NamePart(const std::string& path) {
    std::string folder;
    std::string name;
    SplitFolderAndName(path, folder, name);
    return name;
}

// The first image of the rear folders whose name part equals the front's: spelled the same way
// when there is one (names differing by case are different files here), else without regard to case.
pugi::xml_node FindInRearFolders(const std::vector<pugi::xml_node>& rearFolders, const std::string& frontPath) {
    const std::string name = NamePart(frontPath);
    const std::string lowerName = ToLowerText(name);
    pugi::xml_node caseless;
    for (pugi::xml_node folder : rearFolders) {
        for (pugi::xml_node file : folder.children("file")) {
            if (IsIclFile(file)) continue;
            for (pugi::xml_node image : file.children("image")) {
                const std::string candidate = NamePart(image.attribute("path").value());
                if (candidate == name) return image;
                if (!caseless && ToLowerText(candidate) == lowerName) caseless = image;
            }
        }
    }
    return caseless;
}

// With a file to keep, a pair stays when its front or its rear is a page of that very file.
bool KeptForItem(const std::string& item, const std::string& front, const std::string& rear) {
    if (item.empty()) return true;
    auto inItem = [&item](const std::string& path) {
        return path.starts_with(item) && (path.size() == item.size() || path[item.size()] == '?');
    };
    return inItem(front) || inItem(rear);
}

struct ImageChecks {
    pugi::xml_node fileCopy;
    std::string lastFrontFile;
    bool any = false;
};

void AddImageChecks(const XmlDoc& raw, pugi::xml_node root, const std::string& item, const CFrontRearName& rules,
                    ListingContext& context) {
    std::vector<pugi::xml_node> folders;
    for (const pugi::xpath_node& hit : SelectNodes(raw->root(), "//folder")) folders.push_back(hit.node());

    ImageChecks made;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string folderPath = folders[i].attribute("path").value();
        std::vector<pugi::xml_node> rearFolders;
        for (std::size_t j = i + 1; j < folders.size(); ++j) {
            if (rules.IsMatch(folderPath, folders[j].attribute("path").value())) rearFolders.push_back(folders[j]);
        }
        // Every page of the folder's files, by its path as written: pages of files whose names
        // differ only by case are different pages.
        PageEntries fronts;
        for (pugi::xml_node file : folders[i].children("file")) {
            if (IsIclFile(file)) continue;
            for (pugi::xml_node image : file.children("image")) fronts.emplace_back(image.attribute("path").value(), image);
        }
        for (std::size_t n = 1; n <= fronts.size(); ++n) {
            if (context.Aborted()) return;
            const pugi::xml_node front = fronts[n - 1].second;
            const std::string frontPath = front.attribute("path").value();
            pugi::xml_node rear = rules.FindRearCol(static_cast<std::int32_t>(n), fronts);
            if (!rear) rear = FindInRearFolders(rearFolders, frontPath);
            if (rear && KeptForItem(item, frontPath, rear.attribute("path").value())) {
                const pugi::xml_node frontFile = front.parent();
                const std::string frontFilePath = frontFile.attribute("path").value();
                if (!made.any || made.lastFrontFile != frontFilePath) made.fileCopy = AppendFileCopy(root, frontFile);
                made.any = true;
                made.lastFrontFile = frontFilePath;
                pugi::xml_node check = made.fileCopy.append_child("check");
                SetAttribute(check, "path", frontPath);
                SetAttribute(check, "type", "imageItem");
                SetAttribute(check.append_copy(front), "side", "front");
                SetAttribute(check.append_copy(rear), "side", "rear");
                context.Notify(check);
            }
        }
    }
}

}  // namespace

XmlDoc BuildCheckList(const XmlDoc& raw, const std::string& item, const CFrontRearName& rules,
                      ListingContext& context) {
    XmlDoc doc = NewXmlDocument(raw->document_element().name());
    const pugi::xml_node root = doc->document_element();
    if (item.empty()) AddIclChecks(raw, root, context);
    AddImageChecks(raw, root, item, rules, context);
    return doc;
}

}  // namespace sv
