#include "processing/DocumentsPhase.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/InputFileProblems.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/PageReference.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilIsValidFileName.h"
#include "foundation/UtilStrings.h"
#include "processing/BarcodeNameText.h"
#include "processing/DocumentIdRules.h"
#include "processing/FileTies.h"
#include "processing/InputPage.h"
#include "processing/KeptInputs.h"
#include "processing/MacroText.h"
#include "processing/OutputFolders.h"
#include "processing/PageCopy.h"
#include "processing/ProcessingHelpers.h"
#include "processing/ProcessingMode.h"
#include "processing/TemplateValidation.h"
#include "processing/clsGroupBc.h"
#include "processing/clsMacros.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "sessioncore/SessionJournal.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace sv {

namespace {

constexpr const char* kSource = exsrc::kCreatingDocuments;
constexpr std::size_t kMaxDocumentPath = 259;

using Nodes = std::vector<pugi::xml_node>;

std::string PathOf(pugi::xml_node node) { return node.attribute("path").value(); }
std::string FileOfPage(pugi::xml_node page) { return StripPageQuery(PathOf(page)); }

class DocumentsPhase {
public:
    DocumentsPhase(RunState& runState, const XmlDoc& results, clsMacros& table)
        : runState_(runState), results_(results), table_(table), ctx_(table.Context()) {}

    DocumentsPlan Walk(const Nodes& unread);
    void Write(DocumentsPlan& plan, const PageCopyOptions& options);

private:
    // ---- Settings and the template ----
    void ReadSettings(bool check);
    // ---- Groups ----
    bool IsException(const clsGroupBc* group) const { return group != nullptr && !group->exception.empty(); }
    OpenGroup Open() const;
    clsGroupBc& NewGroup(pugi::xml_node page, const std::string& path, pugi::xml_node bc1, pugi::xml_node bc2);
    void StartExceptionGroup(pugi::xml_node page, const std::string& text);
    void AddPageToGroup(pugi::xml_node page);
    bool StartDocumentGroup(pugi::xml_node page, pugi::xml_node bc1, pugi::xml_node bc2);
    // ---- The walk ----
    Nodes InputFiles() const;
    // The files of the pass left out of the documents for an exception of their reading.
    Nodes ExceptedFiles() const;
    std::string SortKey(pugi::xml_node file) const;
    void WalkFile(pugi::xml_node file);
    void Note(pugi::xml_node node, const std::string& text);
    // ---- What a stopped pass leaves to the next run ----
    void TieToOpenDocument(pugi::xml_node page);
    void TieToFolder(pugi::xml_node page);
    void PassUnreadFile(pugi::xml_node file);
    void PassExceptedFile(pugi::xml_node file);
    void LeaveToTheNextRun(DocumentsPlan& plan);
    std::string HandlePage(pugi::xml_node image);
    std::string FolderOfPage(const InputPage& page, std::string& pageFolder, bool& joined);
    bool EnterFolder(const InputPage& page, const std::string& pageFolder);
    void StartDocument(const InputPage& page, pugi::xml_node results);
    void ClearFolderId();
    void PlaceFolderIdPage(pugi::xml_node page);
    // ---- Writing ----
    void WriteDocuments(std::vector<std::unique_ptr<clsGroupBc>>& groups, const PageCopyOptions& copy);
    void WriteDocument(clsGroupBc& group, const PageCopyOptions& copy);
    void WriteExceptions(std::vector<std::unique_ptr<clsGroupBc>>& groups, const PageCopyOptions& copy);
    void RecordDocumentFailure(const clsGroupBc& group, const std::string& exceptionFailure);

    RunState& runState_;
    XmlDoc results_;
    clsMacros& table_;
    MacroContext& ctx_;
    MacroCursor* cursor_ = nullptr;  // the walk's place, while Walk or Write runs

    std::int32_t profile_ = 0;  // the processing mode: kModeRename ... kModeAssemble
    FileMode fileMode_ = FileMode::SingleFolder;
    bool folderIdPageMode_ = false;  // file mode "Folder ID page": a Folder ID page starts each folder
    bool deleteBlank_ = false;
    bool deleteDocId_ = false;
    bool deleteFolderId_ = false;
    IfDocExists ifExists_ = IfDocExists::Append;
    NoDocIdPages noDocId_ = NoDocIdPages::ExceptionsFolder;
    bool sortByName_ = true;
    std::string nameTemplate_;
    std::string exceptionFolder_;
    NameTemplateParts parts_;
    BarcodeUse folderUse_;
    BarcodeUse fileUse_;
    bool folderDriven_ = false;

    std::vector<std::unique_ptr<clsGroupBc>> groups_;
    clsGroupBc* active_ = nullptr;
    std::string currentFolder_;
    std::string lastInputFolder_;
    pugi::xml_node folderIdPage_;
    std::int32_t folderIdPageNumber_ = 0;
    pugi::xml_node folderBc1_;  // the Folder ID page's barcodes the document names take
    pugi::xml_node folderBc2_;
    std::string inputFormat_;
    pugi::xml_node folderFile_;  // the input file of the page that named the current folder
    // The exceptions of the walk, recorded once it knows which files it leaves to the next run.
    std::vector<std::pair<pugi::xml_node, std::string>> noted_;
    std::optional<FileTies> ties_;  // while a walk of a stopped pass runs
};

void DocumentsPhase::ReadSettings(bool check) {
    const ProjectSettings project = table_.Project();
    const OutputSettings& output = project.output;
    profile_ = project.profile.ProcessingMode();
    fileMode_ = project.profile.fileMode;
    folderIdPageMode_ = fileMode_ == FileMode::FolderIdPage;
    deleteBlank_ = output.deleteBlankPage;
    deleteDocId_ = profile_ != kModeAssemble && output.deleteDocIdPage;
    deleteFolderId_ = profile_ != kModeAssemble && output.deleteFolderIdPage;
    ifExists_ = profile_ == kModeAssemble ? IfDocExists::Append : output.ifExists;
    noDocId_ = output.noDocId;
    sortByName_ = project.input.sort == InputSort::ByName;
    nameTemplate_ = output.fileName;
    exceptionFolder_ = output.exceptionFolder;

    parts_ = SplitNameTemplate(table_, nameTemplate_, false, false);
    folderUse_ = ScanBarcodeValueMacros(table_, parts_.folder);
    fileUse_ = ScanBarcodeValueMacros(table_, parts_.file);

    const std::string message = check ? ValidateFileNameTemplate(table_, fileMode_, nameTemplate_) : std::string();
    if (!message.empty()) {
        runState_.gFatalError() = message + " in " + nameTemplate_;
        AddException(runState_, GetSessionNode(results_), kSource, runState_.gFatalError());
    }
    if (folderIdPageMode_) {
        if (fileUse_.primary) folderUse_.primary = false;
        if (fileUse_.secondary) folderUse_.secondary = false;
    }
    folderDriven_ = !folderUse_.None();
}

OpenGroup DocumentsPhase::Open() const {
    if (active_ == nullptr) return OpenGroup::None;
    return IsException(active_) ? OpenGroup::Exception : OpenGroup::Document;
}

clsGroupBc& DocumentsPhase::NewGroup(pugi::xml_node page, const std::string& path, pugi::xml_node bc1,
                                     pugi::xml_node bc2) {
    auto group = std::make_unique<clsGroupBc>();
    group->InitGroup(page, path, bc1, bc2);
    groups_.push_back(std::move(group));
    return *groups_.back();
}

// The page joins the open exception group when that holds pages of its file for the same reason.
void DocumentsPhase::StartExceptionGroup(pugi::xml_node page, const std::string& text) {
    Note(page, text);
    if (IsException(active_) && FileOfPage(active_->nodeGroupImage) == FileOfPage(page) && active_->exception == text) {
        active_->nodesGroup.push_back(page);
        return;
    }
    clsGroupBc& group = NewGroup(page, "", {}, {});
    group.nodesGroup.push_back(page);
    group.exception = text;
    active_ = &group;
}

void DocumentsPhase::AddPageToGroup(pugi::xml_node page) {
    if (active_ == nullptr) {
        StartExceptionGroup(page, "No Document ID is found");
    } else {
        TieToOpenDocument(page);
        active_->nodesGroup.push_back(page);
    }
}

// True when a document group was started; false when the page went to an exception group.
bool DocumentsPhase::StartDocumentGroup(pugi::xml_node page, pugi::xml_node bc1, pugi::xml_node bc2) {
    const DocumentPath built = BuildDocumentPath(table_, parts_.file + parts_.ext, bc1, bc2,
                                                 static_cast<std::int32_t>(groups_.size()));
    std::string message = built.message;
    const std::string path = message.empty() && !built.path.empty() ? currentFolder_ + built.path : std::string();
    if (message.empty()) {
        if (path.empty()) {
            message = "Empty document file path";
        } else if (!FindForbiddenChar(table_.ExpandUniqueIndex(path), kForbiddenNameChars).empty()) {
            message = "Invalid character in file name: " + ShowControlChars(path);
        } else if (path.size() > kMaxDocumentPath) {
            message = "Document path is longer than 259 characters: " + path;
        }
    }
    if (!message.empty()) {
        StartExceptionGroup(page, message);
        return false;
    }
    TieToFolder(page);
    active_ = &NewGroup(page, path, bc1, bc2);
    return true;
}

Nodes DocumentsPhase::InputFiles() const {
    const pugi::xml_node session = GetSessionNode(results_);
    const std::string pass = session.attribute("pass").value();
    Nodes files;
    for (const pugi::xpath_node& found : SelectNodes(session, ".//file")) {
        const pugi::xml_node file = found.node();
        if (pass != file.attribute("pass").value()) continue;
        if (SelectSingleNode(file, ".//Exception").node()) continue;
        if (!ResultsCoverImages(file, profile_ == kModeRename)) continue;
        files.push_back(file);
    }
    std::stable_sort(files.begin(), files.end(),
                     [this](pugi::xml_node a, pugi::xml_node b) { return SortKey(a) < SortKey(b); });
    return files;
}

Nodes DocumentsPhase::ExceptedFiles() const {
    const pugi::xml_node session = GetSessionNode(results_);
    const std::string pass = session.attribute("pass").value();
    Nodes files;
    for (const pugi::xpath_node& found : SelectNodes(session, ".//file")) {
        const pugi::xml_node file = found.node();
        if (pass == file.attribute("pass").value() && SelectSingleNode(file, ".//Exception").node()) files.push_back(file);
    }
    return files;
}

std::string DocumentsPhase::SortKey(pugi::xml_node file) const {
    return sortByName_ ? ToLowerText(PathOf(file)) : std::string(file.attribute("modif").value());
}

void DocumentsPhase::Note(pugi::xml_node node, const std::string& text) { noted_.emplace_back(node, text); }

// A page joins the open group, which a page of another file began.
void DocumentsPhase::TieToOpenDocument(pugi::xml_node page) {
    if (ties_ && active_ != nullptr) ties_->Tie(page.parent(), active_->nodeGroupImage.parent());
}

// A page starts a document in the folder a page of another file named.
void DocumentsPhase::TieToFolder(pugi::xml_node page) {
    if (ties_ && folderDriven_ && folderFile_) ties_->Tie(page.parent(), folderFile_);
}

// The walk passes a file whose reading was stopped: what goes on from the files before it (the
// open group of Separate with continuation in that folder, the folder Separate with continuation
// and Assemble keep across files) might go on into it.
void DocumentsPhase::PassUnreadFile(pugi::xml_node file) {
    if (profile_ == kModeSeparateCont && active_ != nullptr &&
        PathFolderPart(FileOfPage(active_->nodeGroupImage)) == PathFolderPart(PathOf(file)))
        ties_->Tie(file, active_->nodeGroupImage.parent());
    if (folderDriven_ && folderFile_ && (profile_ == kModeSeparateCont || profile_ == kModeAssemble))
        ties_->Tie(file, folderFile_);
}

// The walk passes a file left out for its exception: what would go on from the files before it
// (the open group of Separate with continuation in its folder, the folder Separate with
// continuation and Assemble keep across files) may have ended in it, at a separator or Folder ID
// page it could not read. The files after it do not go on with what the files before it began.
void DocumentsPhase::PassExceptedFile(pugi::xml_node file) {
    if (profile_ == kModeSeparateCont && active_ != nullptr &&
        PathFolderPart(FileOfPage(active_->nodeGroupImage)) == PathFolderPart(PathOf(file)))
        active_ = nullptr;
    if (folderDriven_ && folderFile_ && (profile_ == kModeSeparateCont || profile_ == kModeAssemble)) {
        currentFolder_.clear();
        folderFile_ = {};
        ClearFolderId();
        active_ = nullptr;
    }
}

// The files tied to one whose reading was stopped get nothing of the walk: no group, no exception,
// no result of theirs stays.
void DocumentsPhase::LeaveToTheNextRun(DocumentsPlan& plan) {
    if (!ties_) return;
    plan.leftForNextRun = ties_->TiedToUnread();
    std::set<pugi::xml_node> left(plan.leftForNextRun.begin(), plan.leftForNextRun.end());
    std::erase_if(groups_, [&left](const auto& group) { return left.count(group->nodeGroupImage.parent()) != 0; });
    std::erase_if(noted_, [&left](const auto& noted) {
        return left.count(noted.first.parent()) != 0 || left.count(noted.first) != 0;
    });
    for (const pugi::xml_node file : plan.leftForNextRun) {
        for (pugi::xml_node image : file.children("image")) {
            while (pugi::xml_node results = image.find_child_by_attribute("Results", "type", "Document"))
                image.remove_child(results);
        }
    }
}

void DocumentsPhase::ClearFolderId() {
    folderIdPage_ = {};
    folderIdPageNumber_ = 0;
    folderBc1_ = {};
    folderBc2_ = {};
}

// A Folder ID page in no document: dropped when the setting says so, else kept in an exception
// document of its own so that it is not lost. The current group stays current.
void DocumentsPhase::PlaceFolderIdPage(pugi::xml_node page) {
    if (deleteFolderId_) return;
    const std::string text = "Folder ID page is in no document";
    Note(page, text);
    clsGroupBc& group = NewGroup(page, "", {}, {});
    group.nodesGroup.push_back(page);
    group.exception = text;
    group.fileFormat = inputFormat_;
}

void DocumentsPhase::WalkFile(pugi::xml_node file) {
    cursor_->gNodeFile = file;
    if (profile_ != kModeSeparateCont) {
        active_ = nullptr;
    } else if (active_ != nullptr && PathFolderPart(FileOfPage(active_->nodeGroupImage)) != PathFolderPart(PathOf(file))) {
        active_ = nullptr;
    }
    inputFormat_ = GetImageFileFormat(PathOf(file), true);
    folderIdPageNumber_ = 0;
    for (pugi::xml_node image : file.children("image")) {
        cursor_->gNodeImage = image;
        std::string message;
        try {
            message = HandlePage(image);
        } catch (const std::exception&) {
            message = CurrentErrorAsSvError(kSource).description();
            if (message.empty()) message = "Error while handling the page";
        }
        if (!message.empty()) {
            StartExceptionGroup(image, message);
            if (active_ != nullptr) active_->fileFormat = inputFormat_;
        }
    }
}

// The folder steps: "" or the page's message; pageFolder gets the folder the page identifies;
// joined is set when the page went into the current exception group.
std::string DocumentsPhase::FolderOfPage(const InputPage& page, std::string& pageFolder, bool& joined) {
    const std::string inputFolder = ToLowerText(PathFolderPart(page.file));
    const std::int32_t number = page.number;
    bool identifies = false;
    if (folderDriven_) {
        const bool carries = CarriesBarcodes(folderUse_, page.Count());
        if (currentFolder_.empty() || (number == 1 && (profile_ == kModeRename || profile_ == kModeSeparate))) {
            if (!carries) {
                currentFolder_.clear();
                folderFile_ = {};
                if (active_ != nullptr && number != 1 && profile_ == kModeRename && IsException(active_)) {
                    AddPageToGroup(page.element);
                    joined = true;
                    return {};
                }
                ClearFolderId();
                return "No barcode on expected FolderID page";
            }
        }
        if (HasSeveralBarcodes(folderUse_, page.Count())) {
            currentFolder_.clear();
            folderFile_ = {};
            ClearFolderId();
            return "Multiple barcodes on FolderID page";
        }
        identifies = (profile_ != kModeRename || number == 1) && carries;
    } else {
        identifies = currentFolder_.empty() || (ToLowerText(parts_.folder).find("inpsubfolder") != std::string::npos &&
                                                inputFolder != lastInputFolder_);
    }
    if (!identifies) return {};
    const DocumentPath built = BuildDocumentPath(table_, parts_.folder, page.FirstPrimary(), page.FirstSecondary(),
                                                 static_cast<std::int32_t>(groups_.size()));
    lastInputFolder_ = inputFolder;
    if (!built.message.empty()) {
        currentFolder_.clear();
        folderFile_ = {};
        return built.message;
    }
    pageFolder = built.path;
    if (!pageFolder.empty()) AddTrailingSeparator(pageFolder);
    return {};
}

// Makes the folder the page identifies current; true when the page is a new Folder ID page.
bool DocumentsPhase::EnterFolder(const InputPage& page, const std::string& pageFolder) {
    if (pageFolder.empty() || (pageFolder == currentFolder_ && !folderIdPageMode_)) return false;
    currentFolder_ = pageFolder;
    folderFile_ = page.element.parent();
    folderIdPage_ = page.element;
    active_ = nullptr;
    if (!folderIdPageMode_) return false;
    folderIdPageNumber_ = page.number;
    folderBc1_ = folderUse_.primary ? page.FirstPrimary() : pugi::xml_node();
    folderBc2_ = folderUse_.secondary ? page.FirstSecondary() : pugi::xml_node();
    return true;
}

// The page starts a document named by its barcodes (or the Folder ID page's ones in their place).
void DocumentsPhase::StartDocument(const InputPage& page, pugi::xml_node results) {
    const pugi::xml_node bc1 = page.FirstPrimary();
    const pugi::xml_node bc2 = page.FirstSecondary();
    pugi::xml_node name1 = folderBc1_;
    pugi::xml_node name2 = folderBc2_;
    if (!folderBc1_ && bc1 && (fileUse_.primary || fileUse_.any)) name1 = bc1;
    if (!folderBc2_ && bc2 && !bc1 && fileUse_.any) name1 = bc2;
    if (!folderBc2_ && bc2 && fileUse_.secondary) name2 = bc2;
    const bool started = StartDocumentGroup(page.element, name1, name2);
    if (active_ != nullptr) active_->fileFormat = inputFormat_;
    SetAttribute(results, "isDocId", "1");
    if (bc1) {
        SetAttribute(results, "bc1val", GetNodeText(bc1));
        SetAttribute(results, "bc1type", bc1.attribute("type").value());
    }
    if (bc2) {
        SetAttribute(results, "bc2val", GetNodeText(bc2));
        SetAttribute(results, "bc2type", bc2.attribute("type").value());
    }
    if (active_ != nullptr) active_->nodeFolderImage = folderIdPage_;
    if (folderIdPageMode_ && !deleteFolderId_ && folderIdPage_) {
        SetAttribute(folderIdPage_.find_child_by_attribute("Results", "type", "Document"), "isFolderId", "1");
    }
    // A page whose name failed is already in its exception group.
    if (started && !deleteDocId_) AddPageToGroup(page.element);
}

// "" or the text of the exception the page goes to.
std::string DocumentsPhase::HandlePage(pugi::xml_node image) {
    const InputPage page = ReadInputPage(image);
    if (page.handled) return {};
    pugi::xml_node results = image.append_child("Results");
    SetAttribute(results, "type", "Document");
    if (deleteBlank_) {
        SetAttribute(results, "isBlank", page.blank ? "1" : "0");
        if (page.blank) {
            if (active_ != nullptr) {
                TieToOpenDocument(image);
                active_->disableSimpleCopy = true;
            }
            return {};
        }
    }

    std::string pageFolder;
    bool joined = false;
    const std::string message = FolderOfPage(page, pageFolder, joined);
    if (joined || !message.empty()) return message;
    if (folderIdPageMode_ && currentFolder_.empty() && pageFolder.empty()) {
        ClearFolderId();
        return "No FolderID is identified";
    }
    DocumentIdFacts facts;
    facts.profile = profile_;
    facts.countedFromFolderId = folderDriven_ && folderIdPageMode_;
    facts.newFolderId = EnterFolder(page, pageFolder);
    facts.pageNumber = page.number;
    facts.folderIdPageNumber = folderIdPageNumber_;
    facts.open = Open();
    facts.nameUse = fileUse_;
    facts.barcodes = page.Count();

    const DocumentIdDecision decision = DecideDocumentId(facts);
    switch (decision.step) {
        case PageStep::Refuse: return decision.exception;
        case PageStep::StartDocument: StartDocument(page, results); break;
        case PageStep::KeepFolderIdPage: PlaceFolderIdPage(image); break;
        case PageStep::JoinOpenGroup: AddPageToGroup(image); break;
    }
    return {};
}

// The page of the group of that reference (a page whose copying failed).
pugi::xml_node PageOfGroup(const clsGroupBc& group, const std::string& reference) {
    if (PathOf(group.nodeGroupImage) == reference) return group.nodeGroupImage;
    for (const pugi::xml_node page : group.nodesGroup)
        if (PathOf(page) == reference) return page;
    return group.nodeGroupImage;
}

std::string Step(const char* kind, std::size_t group) { return std::string(kind) + " " + std::to_string(group); }

// The group's pages, file by file, runs of pages joined ("/in/a.tif pages 1-3, 5").
std::string PagesText(const std::vector<pugi::xml_node>& pages) {
    std::string text;
    std::string file;
    int first = 0, last = 0;
    const auto flush = [&] {
        if (first == 0) return;
        text += first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
    };
    for (const pugi::xml_node page : pages) {
        const std::string source = FileOfPage(page);
        const int number = GetPageNumber(PathOf(page));
        if (source == file && number == last + 1) {
            last = number;
            continue;
        }
        flush();
        text += source == file ? ", " : (text.empty() ? "" : "; ") + source + " page" + (pages.size() > 1 ? "s " : " ");
        file = source;
        first = last = number;
    }
    flush();
    return text;
}

// Why the input file, still there, is no longer what the pass read; "" when it is.
std::string ChangedSinceRead(pugi::xml_node file) {
    const std::string path = PathOf(file);
    if (WrittenSinceListed(path, file.attribute("modif").value()))
        return "Input file was changed since the pass read it: " + path;
    return {};
}

// An input file of the group's pages that is gone or was changed since the pass read it (a
// repair finishing the pass would write other pages than those read); "" when none.
std::string ChangedInput(const clsGroupBc& group) {
    for (const pugi::xml_node page : group.nodesGroup) {
        const pugi::xml_node file = page.parent();
        if (!IsExistingFile(PathOf(file))) return "Input file is gone: " + PathOf(file);
        if (std::string changed = ChangedSinceRead(file); !changed.empty()) return changed;
    }
    return {};
}

// A repair finishing a pass that wrote pages of an input changed since: the input stays and the
// next run reads it again, which would write those pages a second time. The pass cannot be
// finished; it is undone instead.
void RefuseChangedInputsWritten(const std::vector<std::unique_ptr<clsGroupBc>>& groups, const SessionJournal& journal) {
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const std::vector<pugi::xml_node>& pages = groups[k]->nodesGroup;
        // An exception document is written in runs of pages, each a step of its own.
        bool written = journal.DoneStepOf(Step("document", k)) != nullptr;
        for (std::size_t run = 0; run < pages.size() && !written; ++run)
            written = journal.DoneStepOf(Step("exception", k) + " " + std::to_string(run)) != nullptr;
        if (!written) continue;
        for (const pugi::xml_node page : pages) {
            if (!IsExistingFile(PathOf(page.parent()))) continue;  // gone: the pages written are all there is of it
            const std::string changed = ChangedSinceRead(page.parent());
            if (!changed.empty()) RaiseError(err::kGeneral, kSource, changed);
        }
    }
}

// A stop between two groups, or one that ended a group's write (which then left its file as it
// was): the rest of the plan is left to the start that finishes the pass (SessionJournal::Leave).
void LeaveIfStopped(const PageCopyOptions& copy) {
    if (copy.journal && copy.stop.StopRequested()) throw PassStopped();
}

// Each document group is a step of the pass's plan: one the journal found done before is
// recorded as it was written, one found failed keeps its failure; the others are written, and a
// failure is recorded so that a repair leaves it as it is.
void DocumentsPhase::WriteDocuments(std::vector<std::unique_ptr<clsGroupBc>>& groups, const PageCopyOptions& copy) {
    SessionJournal* journal = copy.journal;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        clsGroupBc& group = *groups[k];
        if (!group.exception.empty() || group.groupFileName.empty()) continue;
        LeaveIfStopped(copy);
        const std::string step = Step("document", k);
        if (const SessionJournal::DoneStep* done = journal ? journal->DoneStepOf(step) : nullptr) {
            if (!done->created && ifExists_ == IfDocExists::Append) group.nodeFolderImage = {};
            group.RecordWritten(done->path, done->pagesBefore);
            RaiseNewDocument(runState_, false, group.groupFileName);
            continue;
        }
        if (const SessionJournal::FailedStep* failed = journal ? journal->FailedStepOf(step) : nullptr) {
            group.exception = failed->why;
            group.failedPage = PageOfGroup(group, failed->page);
            group.groupFileName.clear();
            continue;
        }
        const std::string changed = journal && journal->Finishing() ? ChangedInput(group) : std::string();
        if (changed.empty()) {
            const JournalUnit unit(journal, step);
            WriteDocument(group, copy);
            if (!group.exception.empty()) LeaveIfStopped(copy);
        } else {
            group.exception = changed;
            group.failedPage = group.nodeGroupImage;
        }
        if (!group.exception.empty() && journal) {
            // Finishing an interrupted pass: which of its documents lacks which pages.
            if (journal->Finishing() && !group.groupFileName.empty())
                AddException(runState_, GetSessionNode(results_), kSource,
                             group.groupFileName + " lacks its pages " + PagesText(group.nodesGroup) + ": " +
                                 group.exception);
            journal->StepFailed(step, PathOf(group.failedPage), group.exception);
        }
    }
}

void DocumentsPhase::WriteDocument(clsGroupBc& group, const PageCopyOptions& copy) {
    try {
        bool plainCopy = profile_ == kModeRename && !group.disableSimpleCopy && !deleteDocId_;
        // What the folder holds is looked at, and the document written, in one turn of the
        // folder: another program choosing a free name, or finding no document of that name,
        // at the same time would take the same file.
        std::optional<vx::FolderWriteLock> turn;
        const std::string folder = GetParentFolderName(group.groupFileName);
        if (!group.nodesGroup.empty() && !folder.empty() && folder.find("<fidx") == std::string::npos) {
            CreateFolderPath(folder, false);
            turn.emplace(group.groupFileName);
        }
        if (group.groupFileName.find("<fidx") != std::string::npos) {
            for (std::int32_t index = 1; index <= 99999; ++index) {
                ctx_.gFileIndex = index;
                const std::string candidate = table_.ExpandUniqueIndex(group.groupFileName);
                if (!IsExistingFile(candidate) && !IsExistingFolder(candidate)) {
                    group.groupFileName = candidate;
                    break;
                }
            }
        }
        if (IsExistingFolder(group.groupFileName)) {
            RaiseError(err::kGeneral, kSource, "Document file name is taken by a folder: " + group.groupFileName);
        }
        if (IsExistingFile(group.groupFileName)) {
            switch (ifExists_) {
                case IfDocExists::Append:
                    group.nodeFolderImage = {};
                    plainCopy = false;
                    break;
                case IfDocExists::UniqueName: group.groupFileName = UniqueFileName(group.groupFileName); break;
                case IfDocExists::NoDocIdException: {
                    group.exception = "Document file already exists: " + group.groupFileName;
                    group.failedPage = group.nodeGroupImage;
                    group.groupFileName.clear();
                    return;
                }
                case IfDocExists::Overwrite: group.bOverwrite = true; break;
                default: break;
            }
        }
        if (group.nodesGroup.empty()) return;
        if (group.SaveGroup(table_, copy, plainCopy, std::move(turn)))
            RaiseNewDocument(runState_, false, group.groupFileName);
    } catch (const std::exception&) {
        group.exception = CurrentErrorAsSvError(kSource).description();
        group.failedPage = group.nodeGroupImage;
    }
}

void DocumentsPhase::WriteExceptions(std::vector<std::unique_ptr<clsGroupBc>>& groups, const PageCopyOptions& copy) {
    for (std::size_t k = 0; k < groups.size(); ++k) {
        clsGroupBc& group = *groups[k];
        if (group.exception.empty()) continue;
        if (group.nodesGroup.empty()) {
            if (group.failedPage) RecordDocumentFailure(group, "");
            continue;
        }
        LeaveIfStopped(copy);
        std::string failure;
        // Pages of an input that changed since the pass read them are not copied.
        const std::string changed =
            copy.journal && copy.journal->Finishing() ? ChangedInput(group) : std::string();
        try {
            if (!changed.empty()) RaiseError(err::kGeneral, kSource, changed);
            std::string folder;
            if (noDocId_ == NoDocIdPages::LastDocumentFolder) {
                cursor_->gNodeImage = group.nodesGroup.front();
                cursor_->gNodeFile = group.nodesGroup.front().parent();
                folder = table_.Expand(SplitNameTemplate(table_, nameTemplate_, false, false).folder, false);
            } else {
                folder = table_.Expand(exceptionFolder_, false);
            }
            if (group.SaveExceptionGroup(table_, copy, folder, parts_.ext, Step("exception", k)))
                RaiseNewDocument(runState_, true, group.groupFileName);
        } catch (const std::exception&) {
            LeaveIfStopped(copy);
            failure = CurrentErrorAsSvError(kSource).description();
        }
        if (group.failedPage) {
            RecordDocumentFailure(group, failure);
        } else if (!failure.empty() && !HoldsException(group.nodeGroupImage, failure)) {
            // A page that failed for the same reason has said so already.
            AddException(runState_, group.nodeGroupImage, kSource, failure);
        }
    }
}

// A document that could not be written is one problem of its pages, one error line: why, and
// where its pages are not either when their exception document failed too.
void DocumentsPhase::RecordDocumentFailure(const clsGroupBc& group, const std::string& exceptionFailure) {
    // The page's input file went from under the pass: the file's one line says so instead.
    const auto& lost = runState_.gLostInputHook();
    if (lost && group.failedPage && lost(group.failedPage.parent())) return;
    std::string text = group.exception;
    if (!exceptionFailure.empty() && exceptionFailure != text) {
        text += "; its pages could not be kept in an exception document either: " + exceptionFailure;
    }
    AddException(runState_, group.failedPage, kSource, text);
}

DocumentsPlan DocumentsPhase::Walk(const Nodes& unread) {
    // The session's walk when it is at this document, else one at its session element.
    MacroWalk walk(table_.Context(), results_);
    cursor_ = &walk.Cursor();
    ReadSettings(true);
    // The files whose reading a stop cut short, and those left out for an exception, stand in the
    // walk where they would be read.
    enum class Walked { Read, Unread, Excepted };
    std::vector<std::pair<pugi::xml_node, Walked>> files;
    for (const pugi::xml_node file : InputFiles()) files.emplace_back(file, Walked::Read);
    for (const pugi::xml_node file : unread) files.emplace_back(file, Walked::Unread);
    for (const pugi::xml_node file : ExceptedFiles()) files.emplace_back(file, Walked::Excepted);
    std::stable_sort(files.begin(), files.end(),
                     [this](const auto& a, const auto& b) { return SortKey(a.first) < SortKey(b.first); });
    std::vector<std::pair<pugi::xml_node, bool>> order;
    for (const auto& [file, walked] : files)
        if (walked != Walked::Excepted) order.emplace_back(file, walked == Walked::Read);
    if (!unread.empty()) ties_.emplace(order);
    // Reading workers may have read a file whole after one whose reading was stopped: its pages
    // would go before that file's into the documents they share. Only the files before the first
    // one not read are walked; every later file goes with it to the next run.
    pugi::xml_node firstUnread;
    for (const auto& [file, walked] : files) {
        if (walked == Walked::Excepted) {
            if (!firstUnread) PassExceptedFile(file);
        } else if (firstUnread) {
            ties_->Tie(file, firstUnread);
        } else if (walked == Walked::Read) {
            WalkFile(file);
        } else {
            firstUnread = file;
            PassUnreadFile(file);
        }
    }
    active_ = nullptr;
    DocumentsPlan plan;
    LeaveToTheNextRun(plan);
    ties_.reset();
    plan.groups = std::move(groups_);
    for (const auto& [node, text] : noted_) AddException(runState_, node, kSource, text);
    noted_.clear();
    return plan;
}

void DocumentsPhase::Write(DocumentsPlan& plan, const PageCopyOptions& options) {
    MacroWalk walk(table_.Context(), results_);
    cursor_ = &walk.Cursor();
    ReadSettings(false);
    if (options.journal && options.journal->Finishing()) RefuseChangedInputsWritten(plan.groups, *options.journal);
    WriteDocuments(plan.groups, options);
    WriteExceptions(plan.groups, options);
    // An input that post-processing will keep for a page not written is read whole again by the
    // next run: what the pass wrote of it is taken back.
    const PostProcAction inputs = table_.Project().postProcessing.action;
    if (options.journal && (inputs == PostProcAction::Move || inputs == PostProcAction::Delete))
        TakeBackKeptInputs(runState_, GetSessionNode(results_), plan.groups, *options.journal);
    for (const pugi::xpath_node& found : SelectNodes(results_->document_element(), "//temp")) {
        pugi::xml_node temp = found.node();
        temp.parent().remove_child(temp);
    }
}

}  // namespace

DocumentsPlan PlanDocuments(RunState& runState, const XmlDoc& results, clsMacros& table,
                            const std::vector<pugi::xml_node>& unread) {
    return DocumentsPhase(runState, results, table).Walk(unread);
}

void WriteDocuments(RunState& runState, const XmlDoc& results, clsMacros& table, DocumentsPlan& plan,
                    const PageCopyOptions& options) {
    DocumentsPhase(runState, results, table).Write(plan, options);
}

void CreateDocuments(RunState& runState, const XmlDoc& results, clsMacros& table, const PageCopyOptions& options) {
    DocumentsPlan plan = PlanDocuments(runState, results, table, {});
    WriteDocuments(runState, results, table, plan, options);
}

}  // namespace sv
