/*
 * Builds the tree of listed items and, in step with it, the XML document that describes them.
 * PathNodes owns the document, the start node and a specification of its own; Build resets these
 * and lets a specification's walkers add nodes through AddPathNode. Each new node works out its
 * path, creates its element under the parent's and, for a file, queries the facts that the walkers
 * later read back as attributes. Nodes hold handles into the document, so they have to be released
 * before it is replaced or freed.
 */
#include "listing/PathNodes.h"

#include "foundation/FileTimeStamp.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "listing/CHourGlass.h"
#include "listing/ListingContext.h"
#include "listing/PageListSpec.h"
#include "listing/basPageList.h"

#include <sys/stat.h>

namespace sv {

namespace {

// For the start node the returned pointer refers into startName and is valid only as long as that
// string lives. A null result tells Init that the type has no element of its own.
const char* ElementName(std::int32_t type, const std::string& startName) {
    switch (type) {
        case kNodeStart: return startName.empty() ? "start" : startName.c_str();
        case kNodeRoot: return "root";
        case kNodeFolder: return "folder";
        case kNodeFile: return "file";
        case kNodeImage: return "image";
        case kNodeZone: return "zone";
        case kNodeIclItem: return "iclItem";
        default: return nullptr;
    }
}

// A failed stat gives an empty text, which keeps an unreadable file distinct from one of size 0.
std::string FileSizeText(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(static_cast<long long>(st.st_size));
}

// The TiffInfoXml answer as the file element carries it: no index, one FileType child.
void NormaliseTiffInfo(pugi::xml_node answer) {
    answer.remove_attribute("index");
    // Read before the children are removed; "format" serves only when FileType is empty. The loops
    // then clear repeated children, so at most one FileType remains.
    std::string type = answer.child("FileType").text().get();
    if (type.empty()) type = answer.child("format").text().get();
    while (answer.remove_child("FileType")) {}
    while (answer.remove_child("format")) {}
    if (!type.empty()) answer.append_child("FileType").text().set(type.c_str());
}

}  // namespace

// Under "/in", file "a.tif" becomes "/in/a.tif", its page 3 "/in/a.tif?image=3" and its ICL item
// "item=2" "/in/a.tif?item=2". The start node's path is empty, so a folder placed directly under
// it keeps its name as the path.
std::string ListedPath(std::int32_t type, const std::string& parentPath, const std::string& name) {
    switch (type) {
        case kNodeStart:
        case kNodeRoot: return name;
        case kNodeFolder:
        case kNodeFile: return CollapseBackslashes(parentPath.empty() ? name : parentPath + "/" + name);
        case kNodeImage: return parentPath + "?image=" + name;
        case kNodeZone: return parentPath + "|" + name;
        case kNodeIclItem: return parentPath + "?" + name;
        default: return {};
    }
}

// ---- PathNode

void PathNode::Reset() {
    nLevel = 0;
    start = nullptr;
    Parent = nullptr;
    children_.clear();
    byName_.clear();
    sPath.clear();
    sName.clear();
    sStartName.clear();
}

void PathNode::Init(PathNodes& tree, PathNode* ParentIn, std::int32_t eTypeIn, const std::string& sNameIn,
                    pugi::xml_node xParentNode) {
    // The caller sets sStartName before Init, and Reset would wipe it before ElementName can use
    // it.
    const std::string startName = sStartName;
    Reset();
    sStartName = startName;
    std::string parentPath;
    if (ParentIn) {
        // The start node has no start itself, so its children take the parent and deeper nodes
        // inherit the same pointer.
        start = ParentIn->start ? ParentIn->start : ParentIn;
        nLevel = ParentIn->nLevel + 1;
        parentPath = ParentIn->sPath;
    }
    Parent = ParentIn;
    eType = eTypeIn;
    sName = sNameIn;
    // An explicit XML parent takes precedence; only the start node is given one, as it has no
    // parent node to borrow from.
    if (!xParentNode && ParentIn) xParentNode = ParentIn->xNode;

    sPath = ListedPath(eType, parentPath, sName);
    if (const char* element = ElementName(eType, sStartName)) {
        if (!xParentNode) RaiseError(err::kObjectNotSet, kXmlDomSource, "Object variable not set: no parent element");
        xNode = EnsureElementPath(xParentNode, element, true);
        SetAttribute(xNode, "path", sPath);
    }
    // Comes last because the facts need both sPath and the finished element.
    if (eType == kNodeFile) AddFileFacts(tree);
}

void PathNode::AddFileFacts(PathNodes& tree) {
    // The flags come from the tree's own specification, even when Build runs a different one.
    const PageListSpec& spec = tree.Spec();
    if (spec.bFileInfo) {
        pugi::xml_node info = EnsureElementPath(xNode, "FileInfo", true);
        AddTextElement(info, "Created", GetFileTimeStamp(sPath, kFileTimeCreated));
        AddTextElement(info, "Modified", GetFileTimeStamp(sPath, kFileTimeModified));
        AddTextElement(info, "Size", FileSizeText(sPath));
    }
    // Asked whatever bTiffInfo says, because AddFile takes the page count from the "images"
    // attribute. Without an answer the attribute is missing and the file counts as having no
    // images.
    if (XmlDoc tiff = tree.Context().QueryInfoXml("TiffInfoXml[" + sPath + "]")) {
        pugi::xml_node answer = tiff->document_element();
        SetAttribute(xNode, "images", GetXmlValue(answer, "//pages", "0"));
        if (spec.bTiffInfo) {
            NormaliseTiffInfo(answer);
            xNode.append_copy(answer);
        }
    }
    if (XmlDoc icl = tree.Context().QueryInfoXml("IclInfoXml[" + sPath + "]")) {
        pugi::xml_node answer = icl->document_element();
        SetAttribute(xNode, "icl", "1");
        // This count drives ListIclItems, so it is stored even when the answer itself is not kept.
        SetAttribute(xNode, "iclItems", GetXmlValue(answer, "//items", "0"));
        if (spec.bIclInfo) xNode.append_copy(answer);
    }
    if (spec.bHashInfo) {
        if (XmlDoc hash = tree.Context().QueryInfoXml("HashInfoXml[" + sPath + "]")) {
            xNode.append_copy(hash->document_element());
        }
    }
}

// Only adds to the counters; PathNodes::Stat zeroes them first. Start and ICL item nodes count in
// nNodes alone, and nLevels ends as the greatest depth met.
void PathNode::Stat(PathNodes& tree) const {
    ++tree.nNodes;
    switch (eType) {
        case kNodeRoot: ++tree.nRoots; break;
        case kNodeFolder: ++tree.nDirs; break;
        case kNodeFile: ++tree.nFiles; break;
        case kNodeImage: ++tree.nPages; break;
        case kNodeZone: ++tree.nZones; break;
        case kNodeDocument: ++tree.nDocuments; break;
        default: break;
    }
    if (nLevel > tree.nLevels) tree.nLevels = nLevel;
    for (const auto& child : children_) child->Stat(tree);
}

void PathNode::DoClose() {
    start = nullptr;
    Parent = nullptr;
    for (auto& child : children_) child->DoClose();
    children_.clear();
    byName_.clear();
}

// Names must be unique among siblings, and a duplicate raises an error. A file's pages and ICL
// items can share one parent because page 1 is named "1" and item 1 "item=1".
PathNode* PathNode::AddChild(std::unique_ptr<PathNode> child) {
    if (byName_.count(child->sName)) {
        RaiseStandardError(err::kDuplicateKey);
    }
    PathNode* raw = child.get();
    // The map only refers to the node; children_ owns it and keeps the order of listing.
    byName_.emplace(raw->sName, raw);
    children_.push_back(std::move(child));
    return raw;
}

PathNode* PathNode::FindChild(const std::string& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Destroys the node with everything below it, so pointers to it are invalid afterwards. The XML
// elements are left as they are.
bool PathNode::RemoveChild(const std::string& name) {
    const auto it = byName_.find(name);
    if (it == byName_.end()) return false;
    PathNode* raw = it->second;
    byName_.erase(it);
    for (auto child = children_.begin(); child != children_.end(); ++child) {
        if (child->get() == raw) {
            (*child)->DoClose();
            children_.erase(child);
            break;
        }
    }
    return true;
}

// ---- PathNodes

PathNodes::PathNodes(ListingContext& context) : context_(context) {}

PathNodes::~PathNodes() { DoClose(); }

PageListSpec& PathNodes::Spec() {
    if (!spec_) {
        spec_ = std::make_unique<PageListSpec>();
        // The back pointer must be set before Init, which reaches the image object through it.
        spec_->oPathNodes = this;
        spec_->Init();  // again, now that the page-list spec reaches the tree's image object
    }
    return *spec_;
}

void PathNodes::NewDocument(PageListSpec& spec) {
    xDoc = NewXmlDocument("VxImageList");
    spec.oPathNodes = this;
}

void PathNodes::Init(const std::string& sStartName) {
    if (start_) start_->DoClose();
    start_.reset();
    NewDocument(Spec());
    auto node = std::make_unique<PathNode>();
    node->sStartName = sStartName;
    node->Init(*this, nullptr, kNodeStart, "", xDoc->document_element());
    start_ = std::move(node);
}

void PathNodes::Build(PageListSpec* specIn) {
    const CHourGlass busy;
    PageListSpec& spec = specIn ? *specIn : Spec();
    // The old nodes go before NewDocument frees the document their handles refer to.
    if (start_) start_->DoClose();
    start_.reset();
    NewDocument(spec);
    Spec();  // the nodes read their information flags from the tree's own specification
    auto node = std::make_unique<PathNode>();
    node->Init(*this, nullptr, kNodeStart, "", xDoc->document_element());
    // Has to be in place before ParseSpec, since the limits count from start_.
    start_ = std::move(node);
    // The empty text makes ParseSpec run the specification's own SpecStr.
    spec.ParseSpec("", start_.get());
}

PathNode* PathNodes::AddPathNode(PathNode* oParent, const std::string& sName, std::int32_t eType) {
    if (!oParent) return nullptr;
    auto node = std::make_unique<PathNode>();
    // The node joins its parent only after Init has succeeded, so a failure there leaves no
    // half-made child in the tree.
    node->Init(*this, oParent, eType, sName);
    return oParent->AddChild(std::move(node));
}

void PathNodes::Stat() {
    // Each call starts from zero and walks the whole tree, so removed nodes drop out of the
    // counts.
    nNodes = nRoots = nDirs = nFiles = nPages = nZones = nLevels = nDocuments = 0;
    if (start_) start_->Stat(*this);
}

// Can be called repeatedly, as the destructor does after an explicit close. The document goes last
// because the nodes refer into it.
void PathNodes::DoClose() {
    if (start_) start_->DoClose();
    start_.reset();
    if (spec_) spec_->DoClose();
    spec_.reset();
    xDoc.reset();
}

}  // namespace sv
