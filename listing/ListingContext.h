// The state of one listing, owned by its lister (VxItems) rather than by the process: the image
// object asked for a file's facts and, during a build, the answers it already gave (a file is not
// opened again for a fact already known); the list owner told about every element; the caller's
// stop hook and whether the owner or the hook asked to stop; and the build log.
//
// Threads: a context (like its lister and node tree) serves one thread at a time. Listers on
// different threads share nothing, as each has its own context and image object.
#pragma once

#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "listing/IFileGate.h"
#include "listing/IImageInfo.h"
#include "listing/IListOwner.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sv {

// A folder a walk met but could not read, and why in the system's words ("Permission denied").
struct UnreadFolder {
    std::string path;  // without a trailing "/"
    std::string reason;
    std::int64_t modifiedNs = 0;  // its last write, nanoseconds since 1970; 0 when not known
};

// An entry a walk met whose name the list takes but which is no file it can read (a link that
// leads nowhere, a folder the walk does not go into, a pipe or device), and what it is.
struct NotAFile {
    std::string path;
    std::string what;
    std::int64_t modifiedNs = 0;  // its own last write, nanoseconds since 1970
};

// The wall clock file ages are measured with; injectable for tests.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

class ListingContext {
public:
    // Without an image object, one of the imaging component is made.
    explicit ListingContext(std::shared_ptr<IImageInfo> image = nullptr);

    IImageInfo& Image() const { return *image_; }
    void SetImage(std::shared_ptr<IImageInfo> image);

    // The object told about listed elements (not owned); nullptr for none.
    IListOwner* Owner() const { return owner_; }
    void SetOwner(IListOwner* owner) { owner_ = owner; }

    // The caller's gate on files found by a folder walk (not owned); nullptr lets every file in.
    IFileGate* FileGate() const { return gate_; }
    void SetFileGate(IFileGate* gate) { gate_ = gate; }

    // The clock a file's age is measured with (the system clock unless one is set).
    std::chrono::system_clock::time_point Now() const;
    void SetClock(WallClock clock) { clock_ = std::move(clock); }

    // A build asks the hook between items until EndBuild (the hook must outlive the build) and
    // remembers the image object's answers meanwhile.
    void BeginBuild(const StopHook& stop);
    void EndBuild();
    // Starts one list of a build: nothing asked to stop yet, an empty log and no unread folder.
    void StartList();

    // True once the owner or the stop hook asked to stop during this build.
    bool Aborted() const;
    // Tells the owner about the element (it may replace it); returns Aborted(). Without an owner
    // nothing is told.
    bool Notify(pugi::xml_node& element);

    // The image object's answer to an information command ("" for none); during a build each
    // distinct command is asked once.
    std::string RunInfoCommand(const std::string& command);
    // LoadXmlElementClone of that answer.
    XmlDoc QueryInfoXml(const std::string& command);

    // The number at the XPath below the root element of an XML text: 0 for an empty text, no
    // such node, no number or "0". A text that does not parse leaves a "Parse Error" line in the log.
    std::int32_t GetXmlNumber(const std::string& text, const std::string& xpath);

    // The build log: the build's header, the time of each step and diagnostic lines.
    void AppendLog(const std::string& line);  // adds CR LF
    const std::string& Log() const { return log_; }

    // The folders of this list that could not be read, in the order the walk met them: their
    // pages are not in the list, and the caller says so.
    void AddUnreadFolder(UnreadFolder folder) { unreadFolders_.push_back(std::move(folder)); }
    const std::vector<UnreadFolder>& UnreadFolders() const { return unreadFolders_; }
    // The entries of this list's folders that bear a name it takes but are no files, in the order
    // the walk met them: the caller says so.
    void AddNotAFile(NotAFile entry) { notFiles_.push_back(std::move(entry)); }
    const std::vector<NotAFile>& NotFiles() const { return notFiles_; }

private:
    std::shared_ptr<IImageInfo> image_;
    IListOwner* owner_ = nullptr;
    IFileGate* gate_ = nullptr;
    WallClock clock_;
    const StopHook* stop_ = &NeverStop();
    mutable bool aborted_ = false;
    bool building_ = false;
    std::unordered_map<std::string, std::string> answers_;
    std::string log_;
    std::vector<UnreadFolder> unreadFolders_;
    std::vector<NotAFile> notFiles_;
};

// A document holding a copy of the XML text's root element; nullptr for an empty text or any failure.
XmlDoc LoadXmlElementClone(const std::string& text);

}  // namespace sv
