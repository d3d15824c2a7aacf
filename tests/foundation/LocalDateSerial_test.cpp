/*
 * Checks the conversion of a moment to a day count whose fraction is the local time of day. Each
 * case sets the process time zone through a guard object, converts a fixed moment and compares the
 * result with a serial worked out by hand.
 */
#include "foundation/LocalDateSerial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets the process time zone for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set, so that the destructor removes the variable instead of setting it
    // to an empty text.
    std::optional<std::string> old_;
};

std::chrono::system_clock::time_point At(long long secondsSince1970) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(secondsSince1970));
}

TEST(LocalDateSerial, DaysSince1899WithTheTimeAsFraction) {
    struct Case {
        const char* zone;
        long long unix;
        double serial;
    };
    // The second case: 1797316586 s are 20802 whole days and 23786 s, and 25569 + 20802 = 46371.
    // The sign in a TZ text counts westwards, so JST-9 is nine hours ahead of UTC.
    const Case cases[] = {
        {"UTC0", 0, 25569},                                    // 1 Jan 1970
        {"UTC0", 1797316586, 46371 + 23786 / 86400.0},         // 15 Dec 2026 06:36:26
        {"UTC0", 1709251199, 45351 + 86399 / 86400.0},         // 29 Feb 2024 23:59:59
        {"UTC0", 951912000, 36586.5},                          // 1 Mar 2000 noon
        {"JST-9", 0, 25569.375},                               // local time, not UTC: 09:00 in +9
        {"EST5", 0, 25568 + 19 / 24.0},                        // 31 Dec 1969 19:00 in -5
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that the old zone is back before the next case saves it
        // again.
        TimeZone zone(c.zone);
        EXPECT_DOUBLE_EQ(sv::LocalDateSerial(At(c.unix)), c.serial) << c.zone << " " << c.unix;
    }
}

TEST(LocalDateSerial, DropsFractionsOfASecond) {
    TimeZone zone("UTC0");
    // Rounding to the nearest second would give noon plus one second.
    const auto moment = At(951912000) + std::chrono::milliseconds(999);
    EXPECT_DOUBLE_EQ(sv::LocalDateSerial(moment), 36586.5);
}

}  // namespace
