// The render helper takes nothing on trust: fed requests on its socket directly, it refuses every
// number out of range before it uses it (a page the file does not have, INT_MIN included, a
// resolution that makes a page wider than an int, a capacity beyond its rows file, a request of
// the wrong size), answers a FIFO path without waiting on it, ends on a frame longer than any
// request without making room for it, and renders an ordinary page after each refusal.

#include "tests/platform/vexilon/VectorPages.h"

#include "foundation/SocketMessages.h"
#include "platform/vexilon/codecs/RenderProcess.h"
#include "platform/vexilon/render/PdfRenderProtocol.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

extern char** environ;

namespace sv::vx::test {
namespace {

constexpr std::size_t kRowsBytes = 40 << 20;  // room for a letter at 300 dpi in grey

template <class T>
std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The helper, started as the program starts it, with a socket to talk to it and a rows file.
class Helper {
public:
    Helper() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        socket_ = fds[0];
        rows_ = ::memfd_create("rows", MFD_CLOEXEC);
        EXPECT_EQ(::ftruncate(rows_, kRowsBytes), 0);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, fds[1], kRenderSocketFd);
        ::posix_spawn_file_actions_adddup2(&actions, rows_, kRenderRowsFd);
        const std::string program = RenderProgram(), bytes = std::to_string(500LL << 20), parent = std::to_string(::getpid());
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(bytes.c_str()),
                              const_cast<char*>(parent.c_str()), nullptr};
        EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string greeting;
        EXPECT_EQ(ReadFrame(socket_, greeting, 60000), FrameResult::Ok);
        EXPECT_EQ(greeting, kRenderGreeting);
    }
    ~Helper() {
        ::close(socket_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(rows_);
    }

    // The answer to a request; empty once the helper has ended.
    std::string Ask(const std::string& request) {
        std::string answer;
        if (!WriteFrame(socket_, request) || ReadFrame(socket_, answer, 60000) != FrameResult::Ok) return {};
        return answer;
    }
    RenderOpenResult Open(const std::string& path) {
        const std::string answer = Ask(Bytes(RenderOpenRequest{RenderRequestKind::Open, RenderFileStampOf(path)}) + path);
        RenderOpenAnswer a;
        EXPECT_EQ(answer.size(), sizeof a);
        std::memcpy(&a, answer.data(), std::min(answer.size(), sizeof a));
        return a.result;
    }
    RenderPageAnswer Page(const RenderPageRequest& request) {
        const std::string answer = Ask(Bytes(request));
        RenderPageAnswer a{-1, -1};
        if (answer.size() == sizeof a) std::memcpy(&a, answer.data(), sizeof a);
        return a;
    }
    int Socket() const { return socket_; }
    // Waits for the helper's end: its exit code, or -1 when it was ended by a signal.
    int Ended() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -2;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int socket_ = -1;
    int rows_ = -1;
};

RenderPageRequest Letter() {
    RenderPageRequest r;
    r.filePage = 1;
    r.xDpi = r.yDpi = 300;
    r.bitsPerPixel = 8;
    r.capacity = kRowsBytes;
    return r;
}

TEST(RenderHelperRequests, NumbersOutOfRangeAreRefusedBeforeTheyAreUsed) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    Helper helper;
    ASSERT_EQ(helper.Open(path), RenderOpenResult::Opened);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        RenderPageRequest request;
    };
    const auto with = [](auto change) {
        RenderPageRequest r = Letter();
        change(r);
        return r;
    };
    const Case cases[] = {
        {"page INT_MIN", with([](RenderPageRequest& r) { r.filePage = INT_MIN; })},
        {"page 0", with([](RenderPageRequest& r) { r.filePage = 0; })},
        {"page past the last", with([](RenderPageRequest& r) { r.filePage = 2; })},
        {"page INT_MAX", with([](RenderPageRequest& r) { r.filePage = INT_MAX; })},
        {"no resolution", with([](RenderPageRequest& r) { r.xDpi = 0; })},
        {"negative resolution", with([](RenderPageRequest& r) { r.yDpi = -300; })},
        {"NaN resolution", with([](RenderPageRequest& r) { r.xDpi = nan; })},
        {"infinite resolution", with([](RenderPageRequest& r) { r.yDpi = inf; })},
        {"a width beyond int", with([](RenderPageRequest& r) { r.xDpi = 1e9; })},
        {"rows beyond the capacity", with([](RenderPageRequest& r) { r.xDpi = r.yDpi = 3000; })},
        {"a capacity beyond the rows file", with([](RenderPageRequest& r) { r.capacity = std::uint64_t{1} << 40; })},
        {"no capacity", with([](RenderPageRequest& r) { r.capacity = 0; })},
        {"another depth", with([](RenderPageRequest& r) { r.bitsPerPixel = 32; })},
    };
    for (const Case& c : cases) {
        const RenderPageAnswer a = helper.Page(c.request);
        EXPECT_EQ(a.width, 0) << c.what;
        EXPECT_EQ(a.height, 0) << c.what;
    }
    // A request of the wrong size is no page request either.
    const std::string cut = Bytes(Letter()).substr(0, sizeof(RenderPageRequest) - 4);
    EXPECT_EQ(helper.Ask(cut), Bytes(RenderPageAnswer{}));
    EXPECT_EQ(helper.Ask(Bytes(Letter()) + "xx"), Bytes(RenderPageAnswer{}));

    const RenderPageAnswer letter = helper.Page(Letter());
    EXPECT_EQ(letter.width, 2550);
    EXPECT_EQ(letter.height, 3300);
}

TEST(RenderHelperRequests, AFifoIsNoFileToRenderAndAnOverlongFrameEndsTheHelper) {
    TempDir dir;
    const std::string fifo = dir.File("fifo.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    Helper helper;
    EXPECT_EQ(helper.Open(fifo), RenderOpenResult::NotRegular);
    EXPECT_EQ(helper.Open(dir.path()), RenderOpenResult::NotRegular);
    EXPECT_EQ(helper.Open(dir.File("missing.pdf")), RenderOpenResult::Unreadable);

    // A frame that says it holds a gibibyte: the helper ends on its length alone.
    const std::uint32_t length = 1u << 30;
    ASSERT_TRUE(WriteAll(helper.Socket(), &length, sizeof length));
    EXPECT_EQ(helper.Ended(), 0);
}

}  // namespace
}  // namespace sv::vx::test
