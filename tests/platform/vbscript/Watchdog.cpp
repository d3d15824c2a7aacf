// A script that never ends (most tests run without a time-out) must not hang the test
// run: a test still running after five minutes ends the program with its name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::minutes(5);

// Shared with the watching thread for the whole life of the process.
struct Current {
    std::mutex mutex;
    bool running = false;
    Clock::time_point started;
    std::string name;
};

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    explicit Watchdog(Current* current) : current_(current) {
        std::thread([current] {
            while (true) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                std::lock_guard lock(current->mutex);
                if (current->running && Clock::now() - current->started > kLimit) {
                    std::fprintf(stderr, "test ran for more than five minutes (runaway script?): %s\n",
                                 current->name.c_str());
                    std::_Exit(3);
                }
            }
        }).detach();
    }
    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard lock(current_->mutex);
        current_->name = std::string(info.test_suite_name()) + "." + info.name();
        current_->started = Clock::now();
        current_->running = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(current_->mutex);
        current_->running = false;
    }

private:
    Current* current_;
};

const bool kInstalled = [] {
    static Current* current = new Current;  // never freed: the thread outlives static destruction
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(current));
    return true;
}();

}  // namespace
