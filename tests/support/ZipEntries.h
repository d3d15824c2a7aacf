// Reading ZIP archives back in tests (from a file or from bytes in memory), and bytes that do
// not compress. Header only: the programs that use it link libzip through the support library.
#pragma once

#include <zip.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sv::test {

using ZipEntryList = std::vector<std::pair<std::string, std::string>>;

// The entries of an open archive, name and content, in order; the archive is closed.
inline ZipEntryList ReadZipEntries(zip_t* archive) {
    ZipEntryList entries;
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

// The archive file's entries; empty when it does not open.
inline ZipEntryList ZipEntries(const std::string& zipPath) {
    int error = 0;
    return ReadZipEntries(zip_open(zipPath.c_str(), ZIP_RDONLY, &error));
}

// The entries of an archive held in memory; empty when it does not open.
inline ZipEntryList ZipEntriesOfBytes(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive && source) zip_source_free(source);
    zip_error_fini(&error);
    return ReadZipEntries(archive);
}

// Bytes that do not compress, so an archive grows by about their size.
inline std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

}  // namespace sv::test
