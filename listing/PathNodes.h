// The node tree of one listing and its input list document `VxImageList`: a start node, then
// folders, files, pages and ICL items. Each node works out its path, appends its element to its
// parent's element, gathers a file's facts from the image object and links itself to its parent.
// A tree and its nodes serve one thread at a time (see ListingContext).
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sv {

class ListingContext;
class PageListSpec;
class PathNodes;

// Node types.
enum : std::int32_t {
    kNodeStart = 1,
    kNodeRoot = 2,
    kNodeFolder = 3,
    kNodeFile = 4,
    kNodeImage = 5,
    kNodeZone = 6,
    kNodeDocument = 7,
    kNodeIclItem = 8,
};

// The path a node of the type and name gets below a parent of that path: a folder or file the
// parent's path, "/" and the name (doubled separators collapsed), a page "?image=" and its number.
std::string ListedPath(std::int32_t type, const std::string& parentPath, const std::string& name);

class PathNode {
public:
    std::int32_t eType = 0;
    std::string sName;
    std::string sPath;
    std::int32_t nLevel = 0;
    PathNode* Parent = nullptr;  // not owned
    PathNode* start = nullptr;   // not owned; none for the start node itself
    pugi::xml_node xNode;        // none for documents
    std::string sStartName;

    // Works out the path, writes the element (below xParentNode, else the parent's element) and,
    // for a file, its facts. Linking into the parent is the tree's (PathNodes::AddPathNode).
    void Init(PathNodes& tree, PathNode* ParentIn, std::int32_t eTypeIn, const std::string& sNameIn,
              pugi::xml_node xParentNode = {});
    // Adds this node and its descendants to the tree's counters.
    void Stat(PathNodes& tree) const;
    void Reset();
    void DoClose();

    // The children in the order they were added, keyed by name. File names on this system differ
    // by letter case, so keys compare exactly. A second child of one name raises error 457.
    PathNode* AddChild(std::unique_ptr<PathNode> child);
    PathNode* FindChild(const std::string& name) const;
    // Unlinks and releases the child of that name; false when there is none.
    bool RemoveChild(const std::string& name);
    const std::vector<std::unique_ptr<PathNode>>& cNodes() const { return children_; }

private:
    void AddFileFacts(PathNodes& tree);

    std::vector<std::unique_ptr<PathNode>> children_;
    std::map<std::string, PathNode*> byName_;
};

class PathNodes {
public:
    // The tree lists through the context (its image object, list owner, stop hook and log),
    // which must outlive it.
    explicit PathNodes(ListingContext& context);
    ~PathNodes();
    PathNodes(const PathNodes&) = delete;
    PathNodes& operator=(const PathNodes&) = delete;

    XmlDoc xDoc;
    std::int32_t nNodes = 0, nRoots = 0, nDirs = 0, nFiles = 0, nPages = 0, nZones = 0, nLevels = 0,
                 nDocuments = 0;

    PathNode* start() const { return start_.get(); }
    ListingContext& Context() const { return context_; }
    // The list specification, made at its first use.
    PageListSpec& Spec();

    // A new document (root `VxImageList`) and a new start node of that start name.
    void Init(const std::string& sStartName);
    // Runs a specification's own text (this tree's when specIn is null) on a new document and a
    // start node named "start", showing the busy pointer meanwhile.
    void Build(PageListSpec* specIn);
    // A new node below oParent, linked into it; nullptr when oParent is.
    PathNode* AddPathNode(PathNode* oParent, const std::string& sName, std::int32_t eType);
    // Recounts the whole tree.
    void Stat();
    void DoClose();

private:
    void NewDocument(PageListSpec& spec);

    ListingContext& context_;
    std::unique_ptr<PathNode> start_;
    std::unique_ptr<PageListSpec> spec_;
};

}  // namespace sv
