/*
 * Exercises mailslots, which are named datagram sockets in the file system: MailslotCreate gives a
 * handle, MailslotWrite sends to a name, and MailslotRead takes one message at a time from the
 * handle in the order sent. The fixture opens a mailslot before each test and closes it
 * afterwards. Writer and reader are the same process, so every message is written before the read
 * that expects it. The tests also cover the check of the sender, leftover socket files and the
 * reasons given for failure.
 */
#include "platform/ipc/UtilMailslots.h"

#include "tests/platform/ipc/RuntimeDirScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace sv::ipc {
namespace {

// Built by count because a literal "\0\0" turned into a std::string would stop at its first NUL
// and come out empty.
std::string Nul(int count) { return std::string(static_cast<std::size_t>(count), '\0'); }

class MailslotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side from claiming the same mailslot.
        name = std::to_string(::getpid()) + ".in";
        handle = MailslotCreate(name);
        // 0 is the failure value and 0 to 2 are the standard streams, so a real handle starts at
        // 3. A failure here skips the test body.
        ASSERT_GE(handle, 3);
    }
    void TearDown() override { MailslotClose(handle); }

    std::string name;
    int handle = 0;
};

TEST_F(MailslotsTest, WrittenTextIsReadBackWithTwoNuls) {
    EXPECT_EQ(MailslotRead(handle), kMailslotEmpty);
    ASSERT_TRUE(MailslotWrite(".", name, "$$$status"));
    ASSERT_TRUE(MailslotWrite("", name, "<SvServiceCommand command='stop'/>"));
    EXPECT_EQ(MailslotRead(handle), "$$$status" + Nul(2));
    EXPECT_EQ(MailslotRead(handle), "<SvServiceCommand command='stop'/>" + Nul(2));
    EXPECT_EQ(MailslotRead(handle), kMailslotEmpty);
    // An empty message is still a message: it reads as two NULs and stays distinct from
    // kMailslotEmpty.
    ASSERT_TRUE(MailslotWrite(".", name, ""));
    EXPECT_EQ(MailslotRead(handle), Nul(2));
}

TEST_F(MailslotsTest, MailslotIsPrivateToTheUser) {
    struct stat st {};
    ASSERT_EQ(::lstat(MailslotPath(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(MailslotCreate(name), 0);  // a live mailslot of that name stays its owner's
}

TEST_F(MailslotsTest, MessagesOfARefusedPeerAreDropped) {
    std::vector<PeerCredentials> seen;
    auto refuse = [&](const PeerCredentials& peer) {
        seen.push_back(peer);
        return false;
    };
    ASSERT_TRUE(MailslotWrite(".", name, "terminate"));
    ASSERT_TRUE(MailslotWrite(".", name, "status"));
    // One read takes one message, so the check runs once and "status" stays queued for the next
    // read.
    EXPECT_EQ(MailslotRead(handle, refuse), kMailslotReadFailed);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].uid, ::geteuid());
    EXPECT_EQ(seen[0].pid, ::getpid());
    EXPECT_EQ(MailslotRead(handle), "status" + Nul(2));  // the refused one is gone
}

TEST_F(MailslotsTest, BadHandlesNamesAndServersFail) {
    EXPECT_EQ(MailslotRead(0), "");
    sv::test::TempDir dir;
    std::ofstream(dir.File("plain")) << "x";
    const int file = ::open(dir.File("plain").c_str(), O_RDONLY);
    EXPECT_EQ(MailslotRead(file), "");  // a handle that is no mailslot
    ::close(file);
    // An empty name, ".." or a slash could lead out of the mailslot folder, so both creating and
    // writing refuse them.
    for (const char* bad : {"", "..", "a/b", "../1.in"}) {
        EXPECT_EQ(MailslotCreate(bad), 0) << bad;
        EXPECT_FALSE(MailslotWrite(".", bad, "x")) << bad;
    }
    EXPECT_FALSE(MailslotWrite("otherhost", name, "x"));
    EXPECT_FALSE(MailslotWrite(".", "nobody.in", "x"));
    MailslotClose(0);
}

TEST_F(MailslotsTest, AStaleMailslotIsReplacedAndAFileIsLeftAlone) {
    const std::string stale = "stale.out";
    // Closing a bound Unix socket does not remove its file. That leaves a socket file with no
    // listener, as after a crash, which MailslotCreate must tell from a live one.
    const int dead = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr starts zeroed and the copy stops one byte short, so the path stays NUL-terminated.
    std::strncpy(addr.sun_path, MailslotPath(stale).c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(dead);
    const int revived = MailslotCreate(stale);
    ASSERT_GE(revived, 3);
    ASSERT_TRUE(MailslotWrite(".", stale, "hello"));
    EXPECT_EQ(MailslotRead(revived), "hello" + Nul(2));
    MailslotClose(revived);
    EXPECT_NE(::access(MailslotPath(stale).c_str(), F_OK), 0);  // its file goes with it

    // An ordinary file in the mailslot's place must not be deleted as if it were a leftover
    // socket.
    std::ofstream(MailslotPath("notes.txt")) << "keep me";
    EXPECT_EQ(MailslotCreate("notes.txt"), 0);
    std::ifstream kept(MailslotPath("notes.txt"));
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "keep me");
    ::unlink(MailslotPath("notes.txt").c_str());
}

// A mailslot that cannot be made says why: a bad name, a live mailslot of that name, a path longer
// than a socket's path may be (a long runtime folder).
TEST_F(MailslotsTest, AMailslotThatCannotBeMadeSaysWhy) {
    std::string why;
    EXPECT_EQ(MailslotCreate("a/b", &why), 0);
    EXPECT_EQ(why, "Invalid mailslot name: a/b");
    EXPECT_EQ(MailslotCreate(name, &why), 0);
    // A live mailslot and a file that is no socket share this one message.
    EXPECT_EQ(why, "In use by a running program, or not a socket: " + MailslotPath(name));

    sv::test::TempDir dir;
    const std::string runtime = dir.Folder(std::string(100, 'r'));
    const RuntimeDirScope longFolder(runtime.c_str());
    const std::string path = MailslotPath(name);
    // Makes sure the path really is over the limit; otherwise the create below would fail for
    // another reason or not at all.
    ASSERT_GT(path.size(), sizeof(sockaddr_un::sun_path) - 1);
    EXPECT_EQ(MailslotCreate(name, &why), 0);
    EXPECT_EQ(why, "Socket path too long (a socket's path holds at most 107 bytes, this one " +
                       std::to_string(path.size()) + "): " + path);
}

}  // namespace
}  // namespace sv::ipc
