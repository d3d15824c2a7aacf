#include "shell/TerminationSignals.h"

#include "tests/shell/FakeServiceTarget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <pthread.h>

#include <csignal>
#include <vector>

namespace sv {
namespace {

// The disposition of a signal now.
void (*Disposition(int signal))(int) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// Lets events run until a request came (a minute at most: a safety net, not a measure).
bool RequestArrives(const std::vector<int>& requests) {
    QDeadlineTimer safety(60000);
    while (requests.empty() && !safety.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !requests.empty();
}

// The second signal of a holder ends the process: the program's tests show that.
TEST(TerminationSignals, TheFirstSignalBecomesARequestInTheEventLoop) {
    test::EnsureCoreApplication();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::vector<int> requests;
        {
            TerminationSignals holder([&](int number) { requests.push_back(number); });
            ASSERT_TRUE(holder.Install());
            TerminationSignals second([](int) {});
            EXPECT_FALSE(second.Install());  // one holder at a time

            ::raise(signal);
            EXPECT_TRUE(requests.empty());  // never inside the handler
            ASSERT_TRUE(RequestArrives(requests));
            EXPECT_EQ(requests, std::vector<int>{signal});
        }
        EXPECT_EQ(Disposition(SIGTERM), SIG_DFL);
        EXPECT_EQ(Disposition(SIGINT), SIG_DFL);
    }
}

// The program holds the signals back from its start: one that comes before the handlers are
// there waits for them and becomes the close request, instead of ending the process.
TEST(TerminationSignals, ASignalBeforeTheHandlersWaitsForThem) {
    test::EnsureCoreApplication();
    TerminationSignals::HoldUntilInstalled();
    ::raise(SIGTERM);  // held back: the test goes on
    std::vector<int> requests;
    {
        TerminationSignals holder([&](int number) { requests.push_back(number); });
        ASSERT_TRUE(holder.Install());
        ASSERT_TRUE(RequestArrives(requests));
        EXPECT_EQ(requests, std::vector<int>{SIGTERM});

        sigset_t blocked;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        EXPECT_FALSE(sigismember(&blocked, SIGTERM));  // let through again
        EXPECT_FALSE(sigismember(&blocked, SIGINT));
    }
}

}  // namespace
}  // namespace sv
