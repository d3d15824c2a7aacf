// A service manager talking to the program over the real sockets: commands into the ".in"
// mailslot, status out of the status pipe; once within this process, once from another one.
#include "platform/ipc/ServiceClient.h"

#include "foundation/UtilStrings.h"
#include "platform/ipc/UtilMailslots.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace sv::ipc {
namespace {

// The program's side: its mailslot and status pipe, answering "status" with a status message.
class ProgramSide {
public:
    ProgramSide() : inbox_(MailslotCreate(std::to_string(::getpid()) + ".in")) {
        pipe_.CreateNamedPipeMsg("service-test");
    }
    ~ProgramSide() { MailslotClose(inbox_); }

    bool Ready() const { return inbox_ > 0 && pipe_.Handle() >= 0; }

    // One tick of the program's timers; the commands read, without their NULs.
    std::vector<std::string> Tick() {
        std::vector<std::string> commands;
        pipe_.IsConnected();
        for (std::string m = MailslotRead(inbox_); !m.empty() && m.rfind("ZZZ", 0) != 0; m = MailslotRead(inbox_)) {
            commands.push_back(TrimAtNull(m));
            if (commands.back() == "status" && pipe_.IsConnected())
                pipe_.Client().WriteMessage("<SvServiceStatus status='idle'/>");
        }
        return commands;
    }

private:
    int inbox_;
    clsNamedPipeMsgServer pipe_;
};

TEST(ServiceClientTest, CommandsGoInAndStatusComesOut) {
    ProgramSide program;
    ASSERT_TRUE(program.Ready());
    ServiceClient client(::getpid());
    ASSERT_TRUE(client.OpenStatus("service-test"));
    ASSERT_TRUE(client.SendCommand("pause"));
    ASSERT_TRUE(client.SendCommand("status"));
    EXPECT_EQ(program.Tick(), (std::vector<std::string>{"pause", "status"}));
    EXPECT_EQ(client.ReadStatus(), "<SvServiceStatus status='idle'/>");
    EXPECT_EQ(client.ReadStatus(), "");
    EXPECT_FALSE(ServiceClient(::getpid() + 100000).SendCommand("status"));  // no such program
}

TEST(ServiceClientTest, AnotherProcessTalksToTheProgram) {
    ProgramSide program;
    ASSERT_TRUE(program.Ready());
    const pid_t programPid = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The service manager, a process of its own.
        ServiceClient client(programPid);
        bool ok = client.OpenStatus("service-test") && client.SendCommand("status");
        ok = ok && client.ReadStatus(20000) == "<SvServiceStatus status='idle'/>";
        ::_exit(ok ? 0 : 1);
    }
    std::vector<std::string> commands;
    int status = 0;
    pid_t done = 0;
    // Serve until the manager has finished (bounded, in case it never does).
    for (int tick = 0; tick < 30000 && done == 0; ++tick) {
        for (std::string& c : program.Tick()) commands.push_back(c);
        done = ::waitpid(child, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the service manager did not finish";
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"status"}));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace sv::ipc
