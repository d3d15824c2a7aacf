// Work done in a copy of the process: one copy answers request after request, its time counts
// against the page's budget, and a copy that runs past the budget, blocks, or ends (as one over the
// page's memory does) is ended and made again for the next request, never waited for. Budgets and
// stall times are small: no test waits long.

#include "tests/platform/vexilon/WriterSupport.h"

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/SeparateProcess.h"
#include "foundation/SocketMessages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace sv::vx::test {
namespace {

using std::chrono::milliseconds;

// Uses at least `time` of this thread's processor time.
void Spin(std::chrono::nanoseconds time) {
    const auto start = PageBudget::ThreadCpuTime();
    volatile unsigned sink = 0;
    while (PageBudget::ThreadCpuTime() - start < time) sink = sink + 1;
}

// What the copy does for a request: "spin N" uses N ms and answers its process id; "forever"
// spins without end; "pause" waits without using the processor; "take N" fills N MB.
void Serve(const std::string& request, int socket) {
    if (request == "forever")
        for (;;) Spin(milliseconds(100));
    if (request == "pause") ::pause();
    if (request.rfind("take ", 0) == 0) {
        std::vector<char> memory(std::stoul(request.substr(5)) << 20, 1);
        if (memory.back() != 1) return;
    }
    if (request.rfind("spin ", 0) == 0) Spin(milliseconds(std::stoi(request.substr(5))));
    const pid_t self = ::getpid();
    WriteAll(socket, &self, sizeof self);
}

// The copy's answer: its process id.
pid_t Ask(SeparateProcess& copy, PageBudget& budget, const std::string& request) {
    pid_t answer = 0;
    copy.Ask(budget, request, [&](int socket) { return ReadExactly(socket, &answer, sizeof answer); }, "rendering",
             "page.pdf");
    return answer;
}

TEST(SeparateProcess, OneCopyAnswersEachRequestAndItsTimeCountsAgainstThePage) {
    SeparateProcess copy(Serve);
    PageBudget budget(PageBudget::ThreadCpuTime, milliseconds(5000));
    const pid_t first = Ask(copy, budget, "spin 30");
    EXPECT_NE(first, ::getpid());
    EXPECT_EQ(first, copy.Pid());
    EXPECT_GE(budget.Spent(), milliseconds(30));
    EXPECT_EQ(Ask(copy, budget, "spin 1"), first);

    // A copy that ended between two requests is made again.
    ::kill(first, SIGKILL);
    const pid_t second = Ask(copy, budget, "spin 1");
    EXPECT_NE(second, first);
    EXPECT_EQ(second, copy.Pid());
}

// The copy is ended once what the page spent before and what the copy spends pass the page's
// time; the next request has a new copy.
TEST(SeparateProcess, EndsTheCopyOnceThePagesTimeIsSpent) {
    SeparateProcess copy(Serve);
    PageBudget budget(PageBudget::ThreadCpuTime, milliseconds(200));
    {
        const PageBudget::Work work(budget);
        Spin(milliseconds(120));
    }
    const pid_t before = Ask(copy, budget, "spin 1");
    EXPECT_EQ(ErrorOf([&] { Ask(copy, budget, "forever"); }),
              "Page takes too long: rendering not done within the page's 200 ms of processor time: page.pdf");
    EXPECT_TRUE(budget.TimeSpent());
    EXPECT_EQ(copy.Pid(), 0);
    EXPECT_NE(::kill(before, 0), 0) << "the copy was left running";
    budget.Start();
    EXPECT_GT(Ask(copy, budget, "spin 1"), 0);
}

// A copy that waits without using the processor (for a lock another thread held when it was made)
// is made again, and the request refused once every copy blocked. The wait taken for a block is
// long enough that a copy ready to run but not yet given a processor on a loaded machine is not.
TEST(SeparateProcess, MakesABlockedCopyAgainAndGivesUpAfterItsTries) {
    SeparateProcessOptions options;
    options.stallTime = milliseconds(500);
    options.attempts = 3;
    void* shared = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* starts = static_cast<int*>(shared);
    SeparateProcess copy(
        [&](const std::string& request, int socket) {
            const int start = __atomic_add_fetch(starts, 1, __ATOMIC_SEQ_CST);
            if (request == "always" || start == 1) ::pause();
            Serve("spin 1", socket);
        },
        options);
    PageBudget budget(PageBudget::ThreadCpuTime, milliseconds(60000));
    EXPECT_GT(Ask(copy, budget, "once"), 0);
    EXPECT_EQ(*starts, 2);
    *starts = 0;
    EXPECT_EQ(ErrorOf([&] { Ask(copy, budget, "always"); }),
              "Cannot finish rendering: its process made no progress in 3 tries: page.pdf");
    EXPECT_EQ(*starts, 3);
    ::munmap(shared, sizeof(int));
}

TEST(SeparateProcess, ACopyMayGrowByThePagesMemoryOnly) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator is not bounded by the address space limit";
#endif
    SeparateProcess copy(Serve);
    PageBudget budget(PageBudget::ThreadCpuTime, milliseconds(60000), 64LL << 20);
    EXPECT_GT(Ask(copy, budget, "take 16"), 0);
    EXPECT_EQ(ErrorOf([&] { Ask(copy, budget, "take 256"); }),
              "Cannot finish rendering: its process ended (exit code 127), as one ends when the page needs more than "
              "its 64 MB of memory: page.pdf");
    EXPECT_GT(Ask(copy, budget, "take 16"), 0);
}

}  // namespace
}  // namespace sv::vx::test
