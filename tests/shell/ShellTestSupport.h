// Test support of the shell tests: command lines from argument lists, a temporary folder removed
// afterwards, and message boxes recorded instead of shown.
#pragma once

#include "foundation/MessageBox.h"
#include "shell/clsCmdLine.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace sv::test {

using Strings = std::vector<std::string>;

// The command line of an argument list (the program's name left out).
inline clsCmdLine ParsedArgs(const Strings& args, bool bExpandIncludes = true) {
    clsCmdLine c;
    c.Parse(args, bExpandIncludes);
    return c;
}

// Owns the folder it makes, so it can't be copied: with two owners, the first to end would delete
// the folder under the other.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in this buffer, so path_ takes the text only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "sv-shell-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // With an error code remove_all reports a failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& relative) const { return path_ + "/" + relative; }
    std::string Write(const std::string& relative, const std::string& content) const {
        const std::string p = File(relative);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        // The unnamed stream closes at the end of this statement, so the content is on disk before
        // the path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

private:
    std::string path_;
};

class MessageBoxCapture {
public:
    MessageBoxCapture() {
        // The handler holds this object's address, hence no copies. Answering with the default
        // lets the calling code go on without a user.
        previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            requests_.push_back(r);
            return r.defaultAnswer;
        });
    }
    // Nested captures must end in reverse order, or a handler of an ended object is put back.
    ~MessageBoxCapture() { SetMessageBoxHandler(previous_); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    const std::vector<MessageBoxRequest>& Requests() const { return requests_; }

private:
    std::vector<MessageBoxRequest> requests_;
    MessageBoxHandler previous_;
};

}  // namespace sv::test
