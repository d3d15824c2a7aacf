#include "shell/TerminationSignals.h"

#include "tests/shell/FakeServiceTarget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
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

// The first signal raises the stop flag at once, whichever thread takes it (this one, or the
// signals' own thread while this one holds them back), and is the close request in the event loop.
TEST(TerminationSignals, TheFirstSignalBecomesARequestInTheEventLoop) {
    test::EnsureCoreApplication();
    for (const bool heldHere : {false, true}) {
        for (const int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(signal);
            SCOPED_TRACE(heldHere);
            std::vector<int> requests;
            std::atomic<bool> stop{false};
            {
                TerminationSignals holder([&](int number) { requests.push_back(number); }, &stop);
                ASSERT_TRUE(holder.Install());
                TerminationSignals second([](int) {});
                EXPECT_FALSE(second.Install());  // one holder at a time

                if (heldHere) {
                    TerminationSignals::HoldUntilInstalled();
                    ::kill(::getpid(), signal);
                    QDeadlineTimer safety(60000);
                    while (!stop && !safety.hasExpired()) ::usleep(1000);
                    sigset_t held;
                    sigemptyset(&held);
                    sigaddset(&held, SIGTERM);
                    sigaddset(&held, SIGINT);
                    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
                } else {
                    ::raise(signal);
                }
                EXPECT_TRUE(stop);
                EXPECT_TRUE(requests.empty());  // never inside the handler
                ASSERT_TRUE(RequestArrives(requests));
                EXPECT_EQ(requests, std::vector<int>{signal});
            }
            EXPECT_EQ(Disposition(SIGTERM), SIG_DFL);
            EXPECT_EQ(Disposition(SIGINT), SIG_DFL);
        }
    }
}

// A second signal ends the process at once, by its own action, even while the thread that runs
// the event loop can take no signal (as one blocked in the system on a file that does not answer
// cannot): here it holds them back and waits on a pipe nobody writes to.
TEST(TerminationSignalsDeathTest, ASecondSignalEndsTheProcessWhateverItsThreadsAreBlockedIn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int second : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                ::alarm(60);  // should the signals not end it: ended by another one
                test::EnsureCoreApplication();
                std::atomic<bool> stop{false};
                TerminationSignals holder([](int) {}, &stop);
                holder.Install();
                TerminationSignals::HoldUntilInstalled();
                ::kill(::getpid(), SIGTERM);
                while (!stop) ::usleep(1000);
                ::kill(::getpid(), second);
                int ends[2];
                char byte = 0;
                if (::pipe(ends) == 0) [[maybe_unused]] const ssize_t n = ::read(ends[0], &byte, 1);
            },
            ::testing::KilledBySignal(second), "");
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
