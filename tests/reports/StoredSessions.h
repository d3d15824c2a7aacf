// Test support for the session history: results files as the session run stores them (session
// header, reader definition, input files with pages, reading results and barcodes, exceptions,
// output documents, exception documents, reports, and the project scrambled into its `project`
// element), written into a sessions folder of the test.
#pragma once

#include "reports/DesktopOpener.h"
#include "reports/SessionFolders.h"

#include <string>
#include <vector>

namespace sv::test {

struct StoredSession {
    std::string sessionId = "2026-12-14_10-00-00";
    std::string computer = "scanhost";
    // Output\Root and Output\ExceptionFolder of the stored project; without a root no project
    // is stored. An empty exception folder leaves the setting out (the default folder applies).
    std::string outputRoot;
    std::string exceptionFolder;
    int inputFiles = 2;  // each of two pages with one barcode
    std::vector<std::string> documents;
    std::vector<std::string> reports;
    std::vector<std::string> exceptionDocs;
    std::vector<std::string> sessionExceptions;
};

// The results document's XML text.
std::string StoredSessionXml(const StoredSession& session);

// Writes the session into the folder as "<id>.<computer>.svr.xml" (or under the given file name)
// and returns its path.
std::string WriteStoredSession(const std::string& folder, const StoredSession& session,
                               const std::string& fileName = "");

// A stored session of the id whose output root is <outputParent>/<SessionID>, holding a document
// <root>/Output/doc.pdf and a report <root>/Reports/session.csv, both written; its path.
std::string StoreSessionWithOutputs(const std::string& folder, const std::string& outputParent, const std::string& id,
                                    int inputFiles = 2, std::vector<std::string> exceptions = {});

// Makes a small file at each path (folders as needed).
void MakeFiles(const std::vector<std::string>& paths);

// The desktop's opener of the tests: records what it was asked to open.
class FakeOpener final : public IDesktopOpener {
public:
    bool Open(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    std::vector<std::string> opened;
};

// The shell's reading of a stored project, as the project files do it: the `project` element's
// bytes unscrambled with the project key.
class StoredProjectReader final : public IStoredProjects {
public:
    XmlDoc LoadStoredProject(const std::string& resultsPath) override;
};

}  // namespace sv::test
