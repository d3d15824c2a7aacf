/*
 * Appends files to a ZIP archive through libzip, opening and closing the archive once for each
 * file. ZipFiles runs the loop and calls AddFile, which picks a free entry name with DistinctName
 * and returns a failure as text. Since each close writes the archive to disk, the loop can read
 * the real compressed size between files, and a failure leaves the files added earlier in place.
 */
#include "support/ZipFiles.h"

#include "foundation/KnownFolders.h"

#include <QFileInfo>

#include <algorithm>

#include <zip.h>

namespace sv {

namespace {

std::string DistinctName(zip_t* archive, const std::string& name) {
    if (zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) return name;
    const std::size_t slash = name.rfind('/');
    std::size_t dot = name.rfind('.');
    // A dot in a folder part or at the start of the file name begins no extension: "a.b/c" becomes
    // "a.b/c (2)" and ".cfg" becomes ".cfg (2)", while "scan.tif" becomes "scan (2).tif". Without
    // a slash, npos + 1 wraps to 0, so the last test still catches a leading dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        dot = name.size();
    for (int n = 2;; ++n) {
        const std::string candidate = name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
        if (zip_name_locate(archive, candidate.c_str(), ZIP_FL_ENC_UTF_8) < 0) return candidate;
    }
}

std::string ZipErrorText(zip_error_t* error) {
    return std::to_string(zip_error_code_zip(error)) + "  " + zip_error_strerror(error);
}

// Adds one file in its own open and close of the archive; "" or why it failed.
std::string AddFile(const std::string& path, const std::string& zipPath, int level, bool keepPaths) {
    int openError = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE, &openError);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        std::string text = ZipErrorText(&error) + " (" + zipPath + ")";
        zip_error_fini(&error);
        return text;
    }
    const QFileInfo info(QString::fromStdString(path));
    std::string name = keepPaths ? info.absoluteFilePath().toStdString() : info.fileName().toStdString();
    while (!name.empty() && name.front() == '/') name.erase(0, 1);
    // "\" is a folder separator to many extractors: a name such as "..\..\x" must stay one name.
    std::replace(name.begin(), name.end(), '\\', '_');
    name = DistinctName(archive, name);
    zip_source_t* source = info.isFile() ? zip_source_file(archive, path.c_str(), 0, -1) : nullptr;
    zip_int64_t index = -1;
    if (source) {
        index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when zip_file_add succeeds; after a failure it
        // must be freed here.
        if (index < 0) zip_source_free(source);
    }
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) < 0) {
        std::string text = info.isFile() ? ZipErrorText(zip_get_error(archive)) : "2  No such file";
        zip_discard(archive);
        return text + " (" + path + ")";
    }
    // libzip reads the source file and writes the archive only now, so a read error can surface
    // here. A failed close leaves the handle open, hence the discard.
    if (zip_close(archive) < 0) {
        std::string text = ZipErrorText(zip_get_error(archive)) + " (" + zipPath + ")";
        zip_discard(archive);
        return text;
    }
    return {};
}

}  // namespace

int ZipFiles(const std::vector<std::string>& files, int count, const std::string& zipPath, int level,
             bool keepPaths, std::int64_t maxSize, std::string* error) {
    if (error) error->clear();
    if (level < 0 || level > 9) level = 8;
    for (int i = 0; i < count && i < int(files.size()); ++i) {
        const std::string failure = AddFile(files[std::size_t(i)], zipPath, level, keepPaths);
        if (!failure.empty()) {
            if (error)
                *error = "Error code returned from zipping function: 100\nERROR# " + failure +
                         "\nApplication Path=" + AppFolder();
            return 100;
        }
        // With a cap of 1000 and sizes of 600, then 1100, the third file is not tried; exactly
        // 1000 does not stop the loop.
        if (maxSize != 0 && QFileInfo(QString::fromStdString(zipPath)).size() > maxSize) break;
    }
    return 0;
}

}  // namespace sv
