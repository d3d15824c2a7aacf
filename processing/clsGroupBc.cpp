#include "processing/clsGroupBc.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/SessionJournal.h"
#include "sessioncore/SessionResults.h"
#include "foundation/PageReference.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilIsValidFileName.h"
#include "foundation/UtilStrings.h"
#include "processing/MacroText.h"
#include "processing/OutputFolders.h"
#include "processing/PageCopy.h"
#include "processing/clsMacros.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"

#include <algorithm>

namespace sv {

namespace {

std::string SourceOf(pugi::xml_node page) { return StripPageQuery(page.attribute("path").value()); }
int NumberOf(pugi::xml_node page) { return GetPageNumber(page.attribute("path").value()); }

// Runs of pages of one source file: consecutive numbers for documents; for exception documents
// every page of the file in group order (then split into consecutive sub-runs when copied).
struct PageRun {
    std::string source;
    int first = 0;
    int last = 0;
    std::vector<pugi::xml_node> pages;
};

std::vector<PageRun> ConsecutiveRuns(const std::vector<pugi::xml_node>& pages) {
    std::vector<PageRun> runs;
    for (const pugi::xml_node page : pages) {
        const std::string source = SourceOf(page);
        const int number = NumberOf(page);
        if (runs.empty() || runs.back().source != source || runs.back().last + 1 != number) {
            runs.push_back(PageRun{source, number, number, {}});
        }
        runs.back().last = number;
        runs.back().pages.push_back(page);
    }
    return runs;
}

// The group is every page of one input file, in order, and nothing else.
bool WholeInputFile(const std::vector<pugi::xml_node>& pages) {
    const std::vector<PageRun> runs = ConsecutiveRuns(pages);
    if (runs.size() != 1 || runs.front().first != 1) return false;
    const pugi::xml_node file = pages.front().parent();
    const long long images = file.attribute("images").as_llong(-1);
    return images == runs.front().last;
}

std::string ExtensionLower(const std::string& path) { return ToLowerAscii(PathExtPart(ToSlashPath(path))); }

void SetImagesOfFile(pugi::xml_node session, const std::string& path, const std::string& images) {
    for (pugi::xml_node document : session.children("document")) {
        if (path == document.attribute("path").value()) document.attribute("images").set_value(images.c_str());
    }
}

}  // namespace

void clsGroupBc::InitGroup(pugi::xml_node nodeGroup, const std::string& sPath, pugi::xml_node nodeBc1,
                           pugi::xml_node nodeBc2) {
    nodeGroupImage = nodeGroup;
    nodesGroup.clear();
    groupFileName = sPath.empty() ? std::string() : NormalizePath(sPath);
    if (nodeBc1) bcValue1 = GetNodeText(nodeBc1);
    if (nodeBc2) bcValue2 = GetNodeText(nodeBc2);
}

std::string clsGroupBc::CreateFileWithFidx(const std::string& sPath) {
    if (sPath.find("<fidx") == std::string::npos) return sPath;
    CreateFolderPath(GetParentFolderName(NormalizePath(sPath)), false);
    return {};
}

namespace {

// Writes the pages into dest (appended when it exists, unless `start` replaces it) in runs of
// consecutive pages; the file is replaced once complete. A single-page format takes one page,
// into a new file or replacing one; more pages, or an existing file to append to, are refused
// before anything is written, in Rename's terms under Rename. `turn` is the folder's write lock
// when the caller chose dest under it, else the writer takes it.
void WritePages(clsGroupBc& group, MacroCursor& ctx, const PageCopyOptions& options, const std::string& dest,
                const std::vector<pugi::xml_node>& pages, vx::DocumentWriter::Start start,
                std::optional<vx::FolderWriteLock> turn, bool rename = false) {
    PrepareOutputPath(dest);
    const std::string destFormat = GetImageFileFormat(dest, false);
    if (destFormat.empty()) {
        // Raises that no image format has the extension.
        std::string format;
        CopyImagePages(dest, format, SourceOf(pages.front()), NumberOf(pages.front()), NumberOf(pages.front()),
                       group.fileFormat, {}, options);
    }
    if (!IsDocumentFormat(destFormat)) {
        if (pages.size() > 1) {
            if (rename) RaiseRenamePages(destFormat, pages.size());
            RaiseSinglePageFormat(destFormat);
        }
        // Writers take turns in the folder, as those of documents do.
        if (!turn) turn.emplace(dest);
        if (start == vx::DocumentWriter::Start::Append && IsExistingFile(dest)) {
            if (rename) RaiseRenameAppend(destFormat, dest);
            RaiseSinglePageFormat(destFormat);
        }
        if (options.journal) options.journal->BeforeWrite(dest);
        ctx.gNodeImage = pages.front();
        WriteSinglePageFile(dest, destFormat, SourceOf(pages.front()), NumberOf(pages.front()), group.fileFormat, pages,
                            options);
        if (options.journal) options.journal->AfterWrite(dest, {}, 0);
        return;
    }
    vx::DocumentWriter::Turn writerTurn{std::move(turn), {}, options.renderer};
    if (options.journal) {
        // Noted before the writer makes anything beside dest, so a repair knows what to remove.
        writerTurn.beforeFirstWrite = [&](const std::optional<vx::DocumentWriter::InPlaceGrowth>& growth) {
            if (growth)
                options.journal->BeforeGrow(dest, growth->oldLength, growth->linkOffset, growth->linkSize, true);
            else
                options.journal->BeforeWrite(dest, true);
        };
    }
    vx::DocumentWriter writer(dest, start, options.write, destFormat, std::move(writerTurn));
    const int pagesBefore = writer.PageCount();
    for (const PageRun& run : ConsecutiveRuns(pages)) {
        ctx.gNodeImage = run.pages.front();
        group.fileFormat = GetImageFileFormat(run.source, true);
        AppendPageRun(writer, run.source, run.first, run.last, run.pages, options);
    }
    if (!options.journal) {
        writer.Commit();
        return;
    }
    bool told = false;
    try {
        writer.Commit([&](const std::string& finalFile) {
            options.journal->AfterWrite(dest, finalFile, pagesBefore);
            told = true;
        });
    } catch (...) {
        // Its last step refused (a rename, the link of pages appended in place): dest is as it was.
        if (told) options.journal->LastStepFailed(dest);
        throw;
    }
}

pugi::xml_node SessionOf(pugi::xml_node page) {
    for (pugi::xml_node node = page; node; node = node.parent()) {
        if (std::string_view(node.name()) == "session") return node;
    }
    RaiseError(err::kObjectNotSet, "CreatingDocuments", "The page belongs to no session: " +
                                                             std::string(page.attribute("path").value()));
}

}  // namespace

bool clsGroupBc::SaveGroup(clsMacros& table, const PageCopyOptions& options, bool bFileCopy,
                           std::optional<vx::FolderWriteLock> turn) {
    if (nodesGroup.empty()) return false;
    MacroCursor& ctx = table.Context().Walk();
    ctx.gNodeImage = nodesGroup.front();
    try {
        const std::string source = SourceOf(nodeGroupImage);
        const std::string target = CreateFileWithFidx(groupFileName);
        if (target.empty()) RaiseError(err::kGeneral, "CopyFile", "No free unique file name for: " + groupFileName);
        groupFileName = target;
        if (PathBasePart(ToSlashPath(groupFileName)).empty()) {
            const bool emptyValue = bcValue1.empty() && bcValue2.empty();
            RaiseError(err::kGeneral, "CreatingDocuments",
                       std::string("Empty document name") + (emptyValue ? " (the barcode value is empty)" : "") + ": " +
                           groupFileName);
        }
        if (bFileCopy && ExtensionLower(source) == ExtensionLower(groupFileName) && WholeInputFile(nodesGroup)) {
            PrepareOutputPath(groupFileName);
            if (!turn) turn.emplace(groupFileName);  // writers take turns in the folder
            CopyFileOver(groupFileName, source, options.journal);
            int position = 0;
            for (const pugi::xml_node page : nodesGroup) SetDocPage(page, ++position);
        } else {
            const bool rename = table.Project().profile.ProcessingMode() == kModeRename;
            WritePages(*this, ctx, options, groupFileName, nodesGroup,
                       bOverwrite ? vx::DocumentWriter::Start::New : vx::DocumentWriter::Start::Append, std::move(turn),
                       rename);
        }
        RecordDocument();
        return true;
    } catch (const std::exception&) {
        exception = CurrentErrorAsSvError("CreatingDocuments").description();
        failedPage = ctx.gNodeImage;
        return false;
    }
}

void clsGroupBc::RecordWritten(const std::string& path, std::int64_t pagesBefore) {
    groupFileName = path;
    int position = static_cast<int>(std::max<std::int64_t>(pagesBefore, 0));
    for (const pugi::xml_node page : nodesGroup) SetDocPage(page, ++position);
    RecordDocument();
}

void clsGroupBc::RecordDocument() const {
    pugi::xml_node session = SessionOf(nodesGroup.front());
    pugi::xml_node document = session.append_child("document");
    const std::string images = std::to_string(DocPage(nodesGroup.back()));
    SetAttribute(document, "path", groupFileName);
    SetAttribute(document, "images", images);
    if (nodeFolderImage) SetAttribute(document, "folderId", nodeFolderImage.attribute("path").value());
    SetAttribute(document, "docId", nodeGroupImage.attribute("path").value());
    SetAttribute(document, "pass", session.attribute("pass").value());
    SetImagesOfFile(session, groupFileName, images);
    for (const pugi::xml_node page : nodesGroup) {
        pugi::xml_node element = document.append_child("page");
        SetAttribute(element, "path", MakePageReference(groupFileName, DocPage(page)));
        SetAttribute(element, "source", page.attribute("path").value());
    }
}

bool clsGroupBc::SaveExceptionGroup(clsMacros& table, const PageCopyOptions& options, const std::string& excDir,
                                    const std::string& extTemplate, const std::string& step) {
    if (nodesGroup.empty()) return false;
    MacroCursor& ctx = table.Context().Walk();
    std::string folder = excDir;
    AddTrailingSeparator(folder);

    // One exception document per input file, its pages in group order; one per page when the
    // extension names a single-page format, so that each page is kept in the format chosen.
    ctx.gNodeImage = nodesGroup.front();
    ctx.gNodeFile = nodesGroup.front().parent();
    const std::string format = GetImageFileFormat("page" + table.Expand(extTemplate, false), false);
    const bool onePerPage = !format.empty() && !IsDocumentFormat(format);
    std::vector<PageRun> runs;
    for (const pugi::xml_node page : nodesGroup) {
        const std::string source = SourceOf(page);
        if (runs.empty() || runs.back().source != source || onePerPage) {
            runs.push_back(PageRun{source, NumberOf(page), 0, {}});
        }
        runs.back().last = NumberOf(page);
        runs.back().pages.push_back(page);
    }
    std::vector<std::string> files;
    for (const PageRun& run : runs) {
        const std::string runStep = step.empty() ? step : step + " " + std::to_string(files.size());
        if (const SessionJournal::DoneStep* done = options.journal ? options.journal->DoneStepOf(runStep) : nullptr) {
            int position = 0;
            for (const pugi::xml_node page : run.pages) SetDocPage(page, ++position);
            files.push_back(done->path);
            continue;
        }
        const JournalUnit unit(step.empty() ? nullptr : options.journal, runStep);
        ctx.gNodeImage = run.pages.back();
        ctx.gNodeFile = run.pages.back().parent();
        // An extension that names no image format cannot hold the pages: they are kept as TIFF.
        std::string ext = table.Expand(extTemplate, false);
        if (GetImageFileFormat("page" + ext, false).empty()) ext = ".tif";
        std::string name = folder + PathBasePart(ToSlashPath(run.source)) + ".P" + std::to_string(run.first) + "-" +
                           std::to_string(run.last) + ext;
        name = NormalizePath(name);
        // The free name is chosen and written under one turn of the folder: another program
        // choosing at the same time would take the same name.
        PrepareOutputPath(name);
        vx::FolderWriteLock turn(name);
        if (IsExistingFile(name) || IsExistingFolder(name)) name = UniqueFileName(name);
        WritePages(*this, ctx, options, name, run.pages, vx::DocumentWriter::Start::New, std::move(turn));
        files.push_back(name);
    }
    if (!IsExistingFile(files.back())) return false;
    groupFileName = files.back();

    pugi::xml_node session = SessionOf(nodesGroup.front());
    pugi::xml_node record = session.append_child("docExcept");
    SetAttribute(record, "path", groupFileName);
    SetAttribute(record, "images", std::to_string(DocPage(nodesGroup.back())));
    SetAttribute(record, "pass", session.attribute("pass").value());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (const pugi::xml_node page : runs[r].pages) {
            pugi::xml_node element = record.append_child("pageExcept");
            SetAttribute(element, "path", MakePageReference(files[r], DocPage(page)));
            SetAttribute(element, "source", page.attribute("path").value());
        }
    }
    return true;
}

}  // namespace sv
