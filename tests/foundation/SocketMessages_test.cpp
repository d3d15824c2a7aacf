// Framed messages over a socket pair: a time limit decides only what has not come; a message
// that is there is read however late its reader looks (a wait of 0 ms stands for a reader that
// looks once its limit has passed).
#include "foundation/SocketMessages.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace sv {
namespace {

struct SocketPair {
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    ~SocketPair() {
        for (const int end : ends)
            if (end >= 0) ::close(end);
    }
    void CloseWriter() {
        ::close(ends[1]);
        ends[1] = -1;
    }
    int ends[2] = {-1, -1};
};

TEST(SocketMessages, ALimitDecidesOnlyWhatHasNotCome) {
    const std::uint32_t five = 5;
    const std::string length(reinterpret_cast<const char*>(&five), sizeof five);
    struct Case {
        const char* name;
        std::string sent;
        bool writerGone;
        FrameResult result;
    };
    for (const Case& c : {Case{"whole message", length + "hello", false, FrameResult::Ok},
                          Case{"nothing", "", false, FrameResult::TimedOut},
                          Case{"its length only", length, false, FrameResult::TimedOut},
                          Case{"half of it", length + "he", false, FrameResult::TimedOut},
                          Case{"half of it, writer gone", length + "he", true, FrameResult::Closed}}) {
        SocketPair pair;
        ASSERT_TRUE(c.sent.empty() || WriteAll(pair.ends[1], c.sent.data(), c.sent.size())) << c.name;
        if (c.writerGone) pair.CloseWriter();
        std::string text;
        EXPECT_EQ(ReadFrame(pair.ends[0], text, 0), c.result) << c.name;
        if (c.result == FrameResult::Ok) EXPECT_EQ(text, "hello");
    }
}

TEST(SocketMessages, MessagesComeWholeAndInOrder) {
    SocketPair pair;
    for (const std::string& text : {std::string("first"), std::string(), std::string(100000, 'x')})
        ASSERT_TRUE(WriteFrame(pair.ends[1], text));
    std::string text;
    ASSERT_EQ(ReadFrame(pair.ends[0], text, 0), FrameResult::Ok);
    EXPECT_EQ(text, "first");
    ASSERT_EQ(ReadFrame(pair.ends[0], text, 0), FrameResult::Ok);
    EXPECT_EQ(text, "");
    EXPECT_EQ(ReadFrame(pair.ends[0], text, 0, 1000), FrameResult::Closed);  // longer than the reader takes
}

}  // namespace
}  // namespace sv
