/*
 * Turns a configuration into specification lines for a node tree, then lists a source with that
 * tree and returns the resulting document as text. Configuration must come first, since a build
 * without a tree raises an error. A build starts the tree afresh, lists the folder or file,
 * recounts the nodes and, for checks, pairs the pages into a second document. The raw and the
 * grouped document stay in the lister after the build, and the returned text is taken from one of
 * them.
 */
#include "listing/VxItems.h"

#include "foundation/SvError.h"
#include "foundation/LocalDateSerial.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "listing/CPerfTimer.h"
#include "listing/IImageInfo.h"
#include "listing/PageListSpec.h"
#include "listing/PathNodes.h"
#include "listing/basPageList.h"
#include "platform/automation/VbDate.h"

#include <cmath>

namespace sv {

namespace {

// The configuration values the lister reads from the root's children.
struct ListConfig {
    std::string pageFilters, bppFilters, includes, excludes, frontRear, imageInfo, iclInfo, iclMicr;
    double subDirLevels = 0;
    bool hasSubDirLevels = false;
    double maxItems = 0;
    bool hasMaxItems = false;
    double minAge = 0;
    bool hasMinAge = false;
};

// Element names compare without regard to case. Repeated elements add up with ";" between them, so
// two PageFilters of "1" and "3" give "1;3"; an empty one adds nothing.
void ReadTextValue(pugi::xml_node node, const char* name, std::string& value) {
    if (ToLowerText(node.name()) != ToLowerText(name)) return;
    const std::string text = NodeTextContent(pugi::xpath_node(node));
    if (text.empty()) return;
    if (!value.empty()) value += ";";
    value += text;
}

// Unlike the texts, a repeated number replaces the earlier one. A text that is empty or not
// numeric leaves value and given untouched, so an earlier good number survives a later bad one.
void ReadNumberValue(pugi::xml_node node, const char* name, double& value, bool& given) {
    if (ToLowerText(node.name()) != ToLowerText(name)) return;
    double number = 0;
    const std::string text = NodeTextContent(pugi::xpath_node(node));
    if (!text.empty() && IsNumericText(text, &number)) {
        value = number;
        given = true;
    }
}

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
// negated range test also catches NaN, which fails both comparisons.
std::int32_t ToLong(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) RaiseStandardError(err::kOverflow);
    return static_cast<std::int32_t>(r);
}

// The first attribute of that name on an InfoFlags element, read as a truth value.
bool InfoFlag(const XmlDoc& doc, const char* name, bool def) {
    // The search covers the whole document, not just the root's children. An absent attribute
    // gives the default, but one that is present and empty matches no accepted value and raises
    // the type mismatch.
    const pugi::xml_attribute attr = SelectSingleNode(doc->root(), std::string("//InfoFlags/@") + name).attribute();
    if (!attr) return def;
    const std::string value = ToLowerText(attr.value());
    if (value == "0" || value == "false") return false;
    if (value == "-1" || value == "1" || value == "true") return true;
    RaiseStandardError(err::kTypeMismatch);
}

}  // namespace

std::string NowDateTimeText() { return automation::FormatGeneralDate(NowDateSerial()); }

VxItems::VxItems(std::shared_ptr<IImageInfo> image) : context_(std::move(image)) {}

// The tree holds a reference to context_. That member is declared before tree_, so it is destroyed
// after it; keep this order.
VxItems::~VxItems() {
    if (tree_) tree_->DoClose();
}

std::string VxItems::Log() const { return context_.Log(); }

// Needs an existing tree. The pair reaches the parser as one line, such as "Levels=3".
void VxItems::AddSpecLine(const std::string& key, const std::string& value) {
    tree_->Spec().ParseSpecLine(key + "=" + value, tree_->start());
}

void VxItems::ConfigureFromXml(const std::string& XMLString) {
    // Parsing comes before the old tree is closed, so a text that gives no document or raises an
    // error here leaves the present configuration in place.
    const XmlDoc doc = OpenXml(XMLString, true);
    if (!doc) return;
    if (tree_) tree_->DoClose();
    tree_ = std::make_unique<PathNodes>(context_);

    ListConfig c;
    for (pugi::xml_node node : doc->document_element().children()) {
        ReadTextValue(node, "PageFilters", c.pageFilters);
        ReadTextValue(node, "BppFilters", c.bppFilters);
        ReadNumberValue(node, "SubDirLevels", c.subDirLevels, c.hasSubDirLevels);
        ReadTextValue(node, "IncludeFiles", c.includes);
        ReadTextValue(node, "ExcludeFiles", c.excludes);
        ReadNumberValue(node, "MaxItems", c.maxItems, c.hasMaxItems);
        ReadNumberValue(node, "MinAge", c.minAge, c.hasMinAge);
        ReadTextValue(node, "FrontRearMatch", c.frontRear);
        ReadTextValue(node, "ImageInformation", c.imageInfo);
        ReadTextValue(node, "IclInformation", c.iclInfo);
        ReadTextValue(node, "IclMicr", c.iclMicr);
    }
    const std::int32_t levels = c.hasSubDirLevels ? ToLong(c.subDirLevels) : 0;
    if (c.hasMaxItems) ToLong(c.maxItems);

    rules_ = CFrontRearName();
    std::string rules = c.frontRear;
    // Several FrontRearMatch elements were joined with ";", but AddRule gets one text with "|"
    // between the rules: "a;b" goes in as "a|b".
    for (char& ch : rules) {
        if (ch == ';') ch = '|';
    }
    rules_.AddRule(rules);

    PageListSpec& spec = tree_->Spec();
    spec.bTiffInfo = InfoFlag(doc, "TiffInfo", true);
    spec.bFileInfo = InfoFlag(doc, "FileInfo", true);
    spec.bFolders = InfoFlag(doc, "Folders", true);
    spec.bIclInfo = InfoFlag(doc, "IclInfo", true);
    spec.bIclItemInfo = InfoFlag(doc, "IclItemInfo", true);
    spec.bIclImageInfo = InfoFlag(doc, "IclImageInfo", true);
    spec.bTimeInfo = InfoFlag(doc, "TimeInfo", false);

    AddSpecLine("Incl", c.includes);
    AddSpecLine("Excl", c.excludes);
    AddSpecLine("MinPdfWidth", "-98765");
    AddSpecLine("MinPdfHeight", "-98765");
    AddSpecLine("Pages", c.pageFilters);
    AddSpecLine("Bpp", c.bppFilters);
    // Level count 0, which also stands for a missing one, and counts above 1 turn Sub on; 1 and
    // negative counts turn it off. So 3 sends Sub=1 and Levels=3, while 1 sends Sub=0 and
    // Levels=1.
    AddSpecLine("Sub", levels == 0 || levels > 1 ? "1" : "0");
    AddSpecLine("Levels", std::to_string(levels));
    if (c.hasMinAge) AddSpecLine("MinAge", VbNumberText(c.minAge));
}

std::string VxItems::BuildList(const std::string& source, int ItemGrouping, int flags, const std::string& listName,
                               const StopHook& stop) {
    if (!tree_) RaiseError(err::kObjectNotSet, "VxItems", "The lister has no configuration");
    // The destructor ends the build on every way out, exceptions included. The guard sits here and
    // not in BuildListFrom because that method can call itself and must stay within the same
    // build.
    struct Build {
        ListingContext& context;
        Build(ListingContext& c, const StopHook& s) : context(c) { context.BeginBuild(s); }
        ~Build() { context.EndBuild(); }
    } build(context_, stop);
    return BuildListFrom(source, ItemGrouping, flags, listName, "");
}

// item is empty in the outer call and holds the file's path when its folder is listed for a pair.
// That inner call replaces docRaw and docGroup, so the outer one must read both members again
// afterwards.
std::string VxItems::BuildListFrom(const std::string& sourceIn, int ItemGrouping, int flags,
                                   const std::string& listName, const std::string& item) {
    const std::string now = NowDateTimeText();
    docRaw.reset();
    docGroup.reset();
    context_.StartList();
    context_.AppendLog("================ " + now);
    CPerfTimer timer;
    timer.DoStart();
    // The timer starts again after the line is written, so a step's time leaves out the logging of
    // the step before.
    auto logStep = [this, &timer](const char* label) {
        timer.DoStop();
        context_.AppendLog(label + timer.PrintMsSec() + " mSec");
        timer.DoStart();
    };

    tree_->Init("session");
    PageListSpec& spec = tree_->Spec();
    spec.bCheck = ItemGrouping == kGroupChecks;
    // A limit reached by an earlier build of this lister must not stop this one.
    spec.bContinue = true;
    const std::string source = ToSlashPath(sourceIn);
    // A path that is neither an existing folder nor an existing file lists nothing, yet the build
    // goes on and returns a document.
    const bool isFolder = IsExistingFolder(source);
    const bool isFile = !isFolder && IsExistingFile(source);
    // The source is one path: a ";" or "?" in its name does not split or cut it.
    if (isFolder) spec.ListPathItem(source, tree_->start());
    else if (isFile) spec.ListFileItem(source, tree_->start(), false);

    logStep("  BUILD: ");
    tree_->Stat();
    logStep("  START: ");
    // This shares the tree's document and copies nothing, so attributes set on docRaw below also
    // appear in the tree's xDoc.
    docRaw = tree_->xDoc;
    logStep("  WRITE: ");

    XmlDoc result;
    if (ItemGrouping == kGroupChecks) {
        docGroup = BuildCheckList(docRaw, item, rules_, context_);
        // A file whose own list gives no check may have its other side in a file beside it. The
        // inner call gets a folder, so isFile is false there and the recursion ends after one
        // level.
        if (!SelectSingleNode(docGroup->root(), "//check").node() && isFile) {
            // The folder is listed again for the file's pair, without telling the owner.
            IListOwner* owner = context_.Owner();
            context_.SetOwner(nullptr);
            try {
                BuildListFrom(GetParentFolderName(source), ItemGrouping, flags, listName, source);
            } catch (...) {
                // Without this, an error in the inner listing would leave the lister with no
                // owner, and later builds would report to nobody.
                context_.SetOwner(owner);
                throw;
            }
            context_.SetOwner(owner);
            SetAttribute(docGroup->document_element(), "time", now);
        }
        result = docGroup;
    } else {
        docGroup = docRaw;
        result = docRaw;
    }
    logStep("  CHECK: ");

    // The attributes must be set before XmlText runs, or the returned text would lack them.
    // Without grouping both entries are the same document, and setting them twice changes nothing.
    for (const XmlDoc& doc : {docGroup, docRaw}) {
        SetAttribute(doc->document_element(), "time", now);
        if (context_.Aborted()) SetAttribute(doc->document_element(), "status", "AbortedByUser");
    }
    return XmlText(result);
}

}  // namespace sv
