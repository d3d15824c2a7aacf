// Reading ZIP archives back in the support request tests, and bytes that do not compress.
#pragma once

#include <zip.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sv::test {

// The archive's entries, name and content, in order; empty when it does not open.
inline std::vector<std::pair<std::string, std::string>> ZipEntries(const std::string& zipPath) {
    std::vector<std::pair<std::string, std::string>> entries;
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
    if (!archive) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        entries.emplace_back(stat.name, content);
    }
    zip_close(archive);
    return entries;
}

// Bytes that do not compress, so an archive grows by about their size.
inline std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

}  // namespace sv::test
