/*
 * Checks the text stamps made from a file's times, on a real file whose access and write times are
 * set to known values. The fixture makes a fresh folder and file for each test and removes them
 * afterwards. The stamps are in UTC with milliseconds, and an empty text stands for no stamp.
 */
#include "foundation/FileTimeStamp.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class FileTimeStampTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("sv_fts_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        file_ = (dir_ / "a.tif").string();
        std::ofstream(file_) << "x";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Sets the last-write and last-access times (seconds since 1970 UTC and nanoseconds).
    void SetTimes(std::time_t seconds, long nanos) {
        // utimensat takes the access time first and the write time second; both are equal here, so
        // one expected text serves both kinds.
        struct timespec ts[2] = {{seconds, nanos}, {seconds, nanos}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file_.c_str(), ts, 0), 0);
    }

    fs::path dir_;
    std::string file_;
};

// 2026-03-09 07:05:02 UTC
constexpr std::time_t kSample = 1773039902;

TEST_F(FileTimeStampTest, LastWriteIsUtcWithMillisecondsWhateverTheZone) {
    // 45,000,000 ns are 45 ms, which must be padded to .045.
    SetTimes(kSample, 45'000'000);
    const char* old = std::getenv("TZ");
    // Copied because the setenv below may invalidate what getenv returned; from then on old only
    // tells whether TZ was set.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    EXPECT_EQ(sv::GetFileTimeStamp(file_, sv::kFileTimeModified), "2026-03-09  07:05:02.045");
    EXPECT_EQ(sv::GetFileTimeStamp(file_, sv::kFileTimeAccessed), "2026-03-09  07:05:02.045");
    // The checks above are EXPECT, which do not leave the test, so the zone is put back even when
    // they fail.
    if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
}

TEST_F(FileTimeStampTest, EarlierKindTakesLastWriteWhenCreationIsLater) {
    // utimensat cannot set the creation time, which stays at the moment SetUp wrote the file, so
    // only the write time is moved back.
    SetTimes(kSample - 86400 * 365, 0);  // written "before" it was created, as a copied file
    const std::string modified = sv::GetFileTimeStamp(file_, sv::kFileTimeModified);
    EXPECT_EQ(sv::GetFileTimeStamp(file_, sv::kFileTimeEarlier), modified);
    const std::string created = sv::GetFileTimeStamp(file_, sv::kFileTimeCreated);
    // The creation stamp may come back empty, and then there is nothing to compare.
    if (!created.empty()) {
        EXPECT_GT(created, modified);  // stamps compare as texts
    }
}

TEST_F(FileTimeStampTest, NoStampForMissingFilesAndUnknownKinds) {
    EXPECT_EQ(sv::GetFileTimeStamp((dir_ / "missing.tif").string(), sv::kFileTimeModified), "");
    EXPECT_EQ(sv::GetFileTimeStamp(file_, 0), "");
    EXPECT_EQ(sv::GetFileTimeStamp(file_, 5), "");
    // 0 counts as a time that is not set, so the first instant of 1970 itself has no stamp.
    EXPECT_EQ(sv::FormatFileTimeStamp(0), "");
    EXPECT_FALSE(sv::IsFileTimeSet(0));
}

// A quarter of a second before 1970 must become second -1 plus 750 ms; dividing towards zero would
// give second 0 and -250 ms.
TEST_F(FileTimeStampTest, StampsBeforeNineteenSeventyKeepTheirMilliseconds) {
    // 1969-12-31 23:59:59.750 UTC
    EXPECT_EQ(sv::FormatFileTimeStamp(-250'000'000), "1969-12-31  23:59:59.750");
}

}  // namespace
