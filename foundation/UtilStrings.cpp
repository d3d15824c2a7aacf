#include "foundation/UtilStrings.h"

#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

constexpr int kOpenAttempts = 101;

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Makes the parent folder of the path when it is missing; true when it exists afterwards.
bool EnsureParentFolder(const std::string& path, bool show) {
    const std::string parent = GetParentFolderName(path);
    if (parent.empty()) return true;
    if (!IsExistingFolder(parent)) CreateFolderPath(parent, show);
    return IsExistingFolder(parent);
}

// The errno that forbids writing an existing file (a read-only one): EACCES; 0 otherwise.
int WriteRefusal(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return 0;
    return IsReadOnlyFile(target) || ::access(target.c_str(), W_OK) != 0 ? EACCES : 0;
}

// A target that is no regular file (a device, a pipe) cannot be replaced: the bytes go to it.
bool IsSpecialFile(const std::string& target) {
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Writes all of the text to the open file; the errno of a failed write (0 when done).
int WriteAll(int fd, std::string_view text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteStraight(const std::string& target, const std::string& text) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = WriteAll(fd, text);
    if (::close(fd) != 0 && e == 0) e = errno;
    return e;
}

// One attempt at replacing the file: -1 when the temporary file could not be made (errnum
// says why), else the errno of the write (0 when done).
int TryReplace(const std::string& target, const std::string& text, int& errnum) {
    ReplacingFile file(target);
    if (!file.Ok()) {
        errnum = file.Error();
        return -1;
    }
    file.Write(text);
    file.Commit();
    return file.Error();
}

}  // namespace

bool StringToFile(const std::string& path, const std::string& text, bool show) {
    if (IsBlank(path)) return false;
    if (IsExistingFolder(path)) {
        RaiseError(err::kGeneral, "StringToFile", "Filename is the same as existing folder name: " + path);
    }
    const std::string target = ToSlashPath(path);
    try {
        EnsureParentFolder(target, show);
    } catch (...) {
        // A folder that cannot be made shows up as a failed open below.
    }
    if (IsSpecialFile(target)) {
        if (const int e = WriteStraight(target, text)) RaiseFileError("StringToFile", e, path);
        return true;
    }
    int errnum = 0;
    int written = -1;
    // A busy file may come free again: try the open several times in a row.
    for (int attempt = 0; attempt < kOpenAttempts && written < 0; ++attempt) {
        errnum = WriteRefusal(target);
        if (errnum == 0) written = TryReplace(target, text, errnum);
    }
    if (written < 0) {
        EnsureParentFolder(target, show);
        errnum = WriteRefusal(target);
        if (errnum == 0) written = TryReplace(target, text, errnum);
        if (written < 0) RaiseFileError("StringToFile", errnum, path);
    }
    if (written != 0) RaiseFileError("StringToFile", written, path);
    return true;
}

void AppendStringToFile(const std::string& path, const std::string& text) {
    const std::string target = ToSlashPath(path);
    EnsureParentFolder(target, false);
    if (const int refused = WriteRefusal(target)) RaiseFileError("AppendStringToFile", refused, path);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) RaiseFileError("AppendStringToFile", errno, path);
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    int e = WriteAll(fd, text);
    if (e != 0 && before >= 0 && S_ISREG(st.st_mode)) {
        // A part of the text is no line of the log: the file is cut back to where it ended
        // (should that fail too, the write's own error is what is raised).
        const int cut = ::ftruncate(fd, before);
        static_cast<void>(cut);
    }
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e != 0) RaiseFileError("AppendStringToFile", e, path);
}

void EmptyFile(const std::string& path) {
    const std::string target = ToSlashPath(path);
    int e = WriteRefusal(target);
    if (e == 0) e = WriteStraight(target, "");
    if (e != 0) RaiseFileError("EmptyFile", e, path);
}

std::string ReadWholeFile(const std::string& path) {
    constexpr const char* kSource = "ReadWholeFile";
    const int fd = ::open(ToSlashPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) RaiseFileError(kSource, errno, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        RaiseError(err::kGeneral, kSource, "Not a regular file: " + path);
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            RaiseFileError(kSource, e, path);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

std::string FileToString(const std::string& path) {
    if (path.empty()) return "";
    try {
        return ReadWholeFile(path);
    } catch (const SvError&) {
        return "";
    }
}

std::string TrimAtNull(const std::string& text) {
    const std::size_t pos = text.find('\0');
    return pos == std::string::npos ? text : text.substr(0, pos);
}

std::string RemoveAll(const std::string& text, const std::string& find) {
    if (find.empty()) return text;
    std::string s = text;
    for (std::size_t pos = s.find(find); pos != std::string::npos; pos = s.find(find)) s.erase(pos, find.size());
    return s;
}

std::string WithLfLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string ToLowerText(std::string_view text) {
    std::string lower = ToLowerAscii(text);
    if (IsAscii(text)) return lower;
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    const QString unicode = QString::fromUtf8(bytes);
    if (unicode.toUtf8() != bytes) return lower;  // not valid UTF-8: keep its bytes apart
    return unicode.toLower().toStdString();
}

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
    }
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

int CompareNoCaseAscii(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string TrimBlanks(std::string_view text) { return TrimTrailingBlanks(TrimLeadingBlanks(text)); }

std::string TrimLeadingBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::vector<std::string> SplitArgumentText(std::string_view text) {
    constexpr char kQuote = '"';
    std::vector<std::string> args;
    if (std::count(text.begin(), text.end(), kQuote) % 2 != 0) return args;
    std::size_t start = 0;
    for (std::size_t blank = text.find(' ', start); blank != std::string_view::npos; blank = text.find(' ', start)) {
        std::size_t end = blank;
        const auto quotes = std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                                       text.begin() + static_cast<std::ptrdiff_t>(blank), kQuote);
        if (quotes % 2 != 0) {
            // The stretch opened before the blank closes at the next quote; the even count of the
            // whole text guarantees there is one.
            end = text.find(kQuote, blank) + 1;
        }
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) args.emplace_back(text.substr(start));
    return args;
}

std::string StripEnclosingQuotes(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

std::string VbNumberText(double value, int significant) {
    if (value == 0) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant);
    std::string s(buf, r.ptr);
    for (char& c : s) {
        if (c == 'e') c = 'E';
    }
    return s;
}

std::vector<std::string> SplitByDelimiter(std::string_view text, std::string_view delimiter, bool trim) {
    std::vector<std::string> parts;
    auto add = [&](std::string_view part) { parts.push_back(trim ? TrimBlanks(part) : std::string(part)); };
    if (delimiter.empty()) {
        add(text);
        return parts;
    }
    std::size_t from = 0;
    for (std::size_t at = text.find(delimiter); at != std::string_view::npos; at = text.find(delimiter, from)) {
        add(text.substr(from, at - from));
        from = at + delimiter.size();
    }
    add(text.substr(from));
    return parts;
}

}  // namespace sv
