/*
 * Runs the message pipe's server and client against each other in one process, over real sockets.
 * The server creates a pipe by name and listens; a client's connect succeeds at once, but the
 * server takes the client on only in IsConnected, so the tests call that before writing. The same
 * call runs the peer check and replaces a client that has left. The fixture gives each test its
 * own runtime folder with "pipe-test" already open, while the last test does without such a
 * folder.
 */
#include "platform/ipc/clsNamedPipeMsgClient.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"

#include "foundation/KnownFolders.h"

#include "tests/platform/ipc/RuntimeDirScope.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace sv::ipc {
namespace {

// Uses EXPECT because gtest's ASSERT needs a function returning void. If lstat fails, the zeroed
// st makes the result 0. The mask drops the file type bits.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// A missing path gives false, so this also serves to check that a socket file is gone.
bool IsSocketFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Leaves a socket file at the path with nobody behind it, as a process that died does.
void LeaveStaleSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // bind creates the file, and the close below leaves it in place. A failed ASSERT only leaves
    // this helper, so the caller has to check for the file itself.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
    ::close(fd);
}

class NamedPipeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(server.CreateNamedPipeMsg("pipe-test"), 2); }

    // A runtime folder of this test's own, where nothing has made the socket folder yet.
    sv::test::TempDir runtime;
    // The member order matters: the scope needs the folder's path, and the server, declared last,
    // is destroyed first, while its folder still exists.
    RuntimeDirScope scope{runtime.path().c_str()};
    clsNamedPipeMsgServer server;
};

TEST_F(NamedPipeTest, SocketIsPrivateToTheUser) {
    const std::string path = StatusPipePath("pipe-test");
    EXPECT_TRUE(IsSocketFile(path));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(SocketFolder()), 0700u);
    EXPECT_EQ(ModeOf(SocketFolder() + "pipe"), 0700u);
    // Closing the pipe also removes its socket file.
    server.ClosePipe();
    EXPECT_EQ(server.Handle(), -1);
    EXPECT_FALSE(IsSocketFile(path));
}

TEST_F(NamedPipeTest, MessagesKeepTheirBoundaries) {
    EXPECT_FALSE(server.IsConnected());
    EXPECT_FALSE(server.Client().WriteMessage("lost"));  // no client: nothing waits

    clsNamedPipeMsgClient client;
    ASSERT_TRUE(client.CreatePipeFile("pipe-test"));
    // The client is connected but not yet taken on by the server; reading now gives "" instead of
    // blocking.
    EXPECT_FALSE(client.IsNewMessage());
    EXPECT_EQ(client.ReadMessage(), "");
    ASSERT_TRUE(server.IsConnected());
    const std::string big(100000, 'b');
    // All three are written before the first read, so the 100000 bytes must wait in the connection
    // and come out as one message, not joined to their neighbours.
    for (const std::string& m : {std::string("<a/>"), big, std::string("<c/>")}) EXPECT_TRUE(server.Client().WriteMessage(m));
    // ReadMessage returns "" when nothing is there, so an empty message could not be told apart
    // and is refused.
    EXPECT_FALSE(server.Client().WriteMessage(""));

    EXPECT_TRUE(client.IsNewMessage());
    EXPECT_EQ(client.ReadMessage(), "<a/>");
    EXPECT_EQ(client.ReadMessage(), big);
    EXPECT_EQ(client.ReadMessage(), "<c/>");
    EXPECT_EQ(client.ReadMessage(), "");
    EXPECT_FALSE(client.WaitForMessage(1));
}

TEST_F(NamedPipeTest, AClientThatLeftMakesRoomForTheNext) {
    auto first = std::make_unique<clsNamedPipeMsgClient>();
    ASSERT_TRUE(first->CreatePipeFile("pipe-test"));
    clsNamedPipeMsgClient second;
    ASSERT_TRUE(second.CreatePipeFile("pipe-test"));  // waits its turn
    ASSERT_TRUE(server.IsConnected());
    server.Client().WriteMessage("to first");
    EXPECT_EQ(first->ReadMessage(), "to first");
    // The server talks to one client at a time; the waiting one gets nothing of what the first was
    // sent.
    EXPECT_EQ(second.ReadMessage(), "");

    first.reset();
    ASSERT_TRUE(server.IsConnected());  // the first is dropped, the second taken on
    server.Client().WriteMessage("to second");
    EXPECT_EQ(second.ReadMessage(), "to second");

    second.ClosePipe();
    // With nobody waiting, the server drops the client that left and its client handle goes back
    // to -1.
    EXPECT_FALSE(server.IsConnected());
    EXPECT_EQ(server.Client().Handle(), -1);
    EXPECT_GE(server.Handle(), 0);  // still listening
}

TEST_F(NamedPipeTest, PeersOfAnotherUserAreRefused) {
    std::vector<PeerCredentials> seen;
    server.SetPeerCheck([&](const PeerCredentials& peer) {
        seen.push_back(peer);
        return false;  // as for a process of another user
    });
    clsNamedPipeMsgClient stranger;
    ASSERT_TRUE(stranger.CreatePipeFile("pipe-test"));
    EXPECT_FALSE(server.IsConnected());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pid, ::getpid());  // the kernel's account of the real peer
    EXPECT_EQ(seen[0].uid, ::geteuid());
    // The hang-up may end the wait or already be known, so either counts here; the next line
    // demands that the client sees it.
    EXPECT_TRUE(stranger.WaitForMessage(1000) || stranger.IsPeerGone());
    EXPECT_TRUE(stranger.IsPeerGone());

    server.SetPeerCheck({});  // back to the same-user check: a real connection of ours passes
    clsNamedPipeMsgClient friendly;
    ASSERT_TRUE(friendly.CreatePipeFile("pipe-test"));
    EXPECT_TRUE(server.IsConnected());
}

TEST_F(NamedPipeTest, AStaleSocketIsReplacedButALiveOneIsNot) {
    clsNamedPipeMsgServer second;
    // The name belongs to the fixture's running server, so the second one fails, says why and must
    // leave the socket file alone.
    EXPECT_EQ(second.CreateNamedPipeMsg("pipe-test"), -1);
    EXPECT_NE(second.LastError().find("In use"), std::string::npos);
    EXPECT_TRUE(IsSocketFile(StatusPipePath("pipe-test")));

    const std::string stale = StatusPipePath("stale-test");
    LeaveStaleSocket(stale);
    ASSERT_TRUE(IsSocketFile(stale));
    clsNamedPipeMsgServer revived;
    ASSERT_GT(revived.CreateNamedPipeMsg("stale-test"), 2);
    clsNamedPipeMsgClient client;
    ASSERT_TRUE(client.CreatePipeFile("stale-test"));
    EXPECT_TRUE(revived.IsConnected());
}

TEST_F(NamedPipeTest, BadNamesAreRefused) {
    for (const char* bad : {"a/b", "..", "", "../../tmp/x"}) {
        // The server raises error 5 for a bad name, whereas the client just returns false.
        EXPECT_EQ(sv::test::CaughtError([&] { server.CreateNamedPipeMsg(bad); }).number(), 5) << bad;
        clsNamedPipeMsgClient client;
        EXPECT_FALSE(client.CreatePipeFile(bad)) << bad;
    }
    EXPECT_GE(server.Handle(), 0);  // a refused name leaves the open pipe alone
    clsNamedPipeMsgClient nobody;
    // A valid name with no server behind it fails as well and leaves no handle open.
    EXPECT_FALSE(nobody.CreatePipeFile("no-such-pipe"));
    EXPECT_EQ(nobody.Handle(), -1);
}

TEST(NamedPipeFallbackTest, WithoutARuntimeFolderThePipeLivesInAPrivateTemporaryFolder) {
    RuntimeDirScope scope(nullptr);
    // Without a runtime folder of its own the test works in the common temporary folder, so the
    // process id keeps the name apart from other runs.
    const std::string name = "fallback-" + std::to_string(::getpid());
    clsNamedPipeMsgServer server;
    ASSERT_GT(server.CreateNamedPipeMsg(name), 2) << server.LastError();
    // rfind with position 0 can match only at the start, so 0 means the path begins with the
    // temporary folder.
    EXPECT_EQ(StatusPipePath(name).rfind(TempFolder(), 0), 0u);
    EXPECT_EQ(ModeOf(SocketFolder()), 0700u);
    clsNamedPipeMsgClient client;
    ASSERT_TRUE(client.CreatePipeFile(name));
    EXPECT_TRUE(server.IsConnected());
}

}  // namespace
}  // namespace sv::ipc
