// Test support for the listing: folder trees made under the temporary folder and a fake image
// object that reads a file's facts from its content.
//
// Fake file content: "pages:1,24,8" is a three-page file of those bit depths; "icl:3;pages:1,1"
// also answers the ICL commands with 3 items (item i has front 2i-1 and rear 2i). Anything else
// (an empty file, other text) is a file the image object does not know.
#pragma once

#include "foundation/StopHook.h"
#include "listing/IImageInfo.h"
#include "listing/IListOwner.h"
#include "tests/support/FakeListOwner.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sv::test {

// A folder tree under the temporary folder, removed with everything in it.
class TempTree {
public:
    const std::string& root() const { return dir_.path(); }
    std::string Path(const std::string& relative) const { return dir_.File(relative); }
    // Writes a file (folders made as needed) and returns its path.
    std::string File(const std::string& relative, const std::string& content) { return dir_.Write(relative, content); }
    // A file of pages of the given bit depths.
    std::string Pages(const std::string& relative, const std::vector<int>& bitDepths);
    std::string Folder(const std::string& relative) { return dir_.Folder(relative); }

private:
    TempDir dir_;
};

class FakeImage final : public IImageInfo {
public:
    std::string RunCommand(const std::string& command) override;
    void PdfOptions(const vx::PdfOptions& options) override { pdfOptions = options; }

    std::map<std::string, int> asked;  // how often each command was asked
    vx::PdfOptions pdfOptions;
    int pdfOptionCalls = 0;
};

// A fake image object to hand to a lister or a listing context, and to look into afterwards.
class FakeImageHandle {
public:
    FakeImage& image() { return *fake_; }
    std::shared_ptr<IImageInfo> shared() const { return fake_; }

private:
    std::shared_ptr<FakeImage> fake_ = std::make_shared<FakeImage>();
};

// Asks to stop once the owner has been told about `after` elements: the Stop button pressed
// while the list grows.
class StopAfterReports final : public StopHook {
public:
    StopAfterReports(const FakeListOwner& owner, std::size_t after) : owner_(owner), after_(after) {}
    bool StopRequested() const override { return owner_.seen.size() >= after_; }

private:
    const FakeListOwner& owner_;
    std::size_t after_;
};

// The paths of the elements an XPath selects in a document, made relative to root.
std::vector<std::string> PathsOf(pugi::xml_node node, const std::string& xpath, const std::string& root);

}  // namespace sv::test
