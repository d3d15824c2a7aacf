#include "reports/ExceptionsDump.h"

#include "sessioncore/SessionResults.h"
#include "foundation/ReplacingFile.h"
#include "foundation/UtilFileSystem.h"
#include "listing/CFrontRearName.h"
#include "platform/ipc/SocketFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kSource = "ShowExceptions";

std::string CountText(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// One exception: a line break, the prefix and the text, then its source line.
void AppendBlock(std::string& out, pugi::xml_node exception, bool bLong) {
    out += kCrLf;
    if (bLong) out += "EXCEPTION: ";
    out += NodeTextContent(pugi::xpath_node(exception));
    out += kCrLf;
    out += "   Source: ";
    out += exception.attribute("source").value();
    out += kCrLf;
}

void AppendGlobal(std::string& out, pugi::xml_node session, bool bLong) {
    const pugi::xpath_node_set exceptions = SelectNodes(session, "Exception");
    if (exceptions.empty()) return;
    if (bLong) out += "EXCEPTIONS GLOBAL: " + std::to_string(exceptions.size()) + kCrLf;
    for (const pugi::xpath_node& found : exceptions) AppendBlock(out, found.node(), bLong);
}

// The exceptions of the elements an XPath selects, each followed by the element's path: pages
// with exceptions anywhere below them, named as "   page=<n>", and input files with exceptions
// of their own (not those of their pages), every "?" of the path written as three blanks.
void AppendOwners(std::string& out, pugi::xml_node root, bool bLong, const char* owners, const char* below,
                  const char* noun, const char* find, const char* with) {
    const pugi::xpath_node_set found = SelectNodes(root, owners);
    if (found.empty()) return;
    if (bLong) out += "EXCEPTIONS in " + CountText(found.size(), noun) + kCrLf;
    for (const pugi::xpath_node& owner : found) {
        const std::string path = ReplaceAllText(owner.node().attribute("path").value(), find, with);
        for (const pugi::xpath_node& exception : SelectNodes(owner.node(), below)) {
            AppendBlock(out, exception.node(), bLong);
            out += "   File=" + path + kCrLf;
        }
    }
}

// Whatever stands at the dump's path and is not a plain file of ours (a link, a folder, a
// socket) is removed first, so the dump is never written through it.
void ClearDumpPath(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return;
        RaiseFileError(kSource, errno, path);
    }
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) return;
    if (::unlink(path.c_str()) != 0) RaiseFileError(kSource, errno, path);
}

}  // namespace

std::string DumpExceptions(const XmlDoc& doc, bool bLong) {
    if (!doc) return {};
    const pugi::xml_node root = doc->document_element();
    const pugi::xml_node session = root.child(kSessionElement);
    std::string sections;
    AppendGlobal(sections, session, bLong);
    AppendOwners(sections, root, bLong, "//image[.//Exception]", ".//Exception", "image", "?image", "   page");
    AppendOwners(sections, root, bLong, "//file[Exception]", "Exception", "file", "?", "   ");
    if (!bLong) return sections;
    return "SESSION: " + std::string(session.attribute("sessionId").value()) + kCrLf +
           (sections.empty() ? std::string("NO EXCEPTIONS") : sections);
}

std::string ExceptionsDumpPath() { return ipc::SocketFolder() + kExceptionsDumpName; }

void ShowExceptions(const XmlDoc& doc, IDesktopOpener& opener) {
    if (!doc) return;
    const std::string text = DumpExceptions(doc, true);
    const std::string path = ExceptionsDumpPath();
    ipc::EnsurePrivateFolder(GetParentFolderName(path));
    ClearDumpPath(path);
    if (const int errnum = ReplaceFileContent(path, text)) RaiseFileError(kSource, errnum, path);
    try {
        opener.Open(path);
    } catch (...) {
        // The dump is written; a viewer that does not start is not the caller's failure.
    }
}

void ShowResultFileExceptions(const std::string& path, IDesktopOpener& opener) {
    if (!IsExistingFile(path)) return;
    // Stored results are written whole (a new file renamed into place): no wait for a half-written one.
    ShowExceptions(OpenXml(path, true, 0.0), opener);
}

}  // namespace sv
