/*
 * Serves registry-style reads and writes of user settings from a QSettings store. A key path is
 * split into parts: the second and third choose the store, and the rest becomes the section inside
 * it. A RegKey that could not be opened holds no settings, which the functions below turn into
 * false, an error result or the default value. Writing doubles dollar signs and reading expands
 * environment variables, so these two steps must be kept matched. Reads find a value's key through
 * StoredKey, writes through KeyToWrite.
 */
#include "foundation/UtilRegSettings.h"

#include "foundation/UserSettingsFile.h"
#include "foundation/UserSettingsHold.h"
#include "foundation/UtilRadix64.h"
#include "foundation/UtilStrings.h"

#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace sv {

namespace {

constexpr const char* kCodedPrefix = "@@@";

QString ToQ(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A name that may serve as a file name or a group or value name of the store.
bool IsStorableName(const std::string& name) {
    // Value names and the parts of a key path after the first pass this test; QSettings would take
    // a "/" inside one as a further group.
    if (name.empty() || name == "." || name == "..") return false;
    for (const char ch : name) {
        if (ch == '/' || ch == '\\' || ch == '\0') return false;
    }
    return true;
}

// The parts of a key path; an empty part (a doubled separator) is kept, and refused later.
std::vector<std::string> SplitKey(const std::string& subKey) {
    std::vector<std::string> parts;
    if (subKey.empty()) return parts;
    std::string part;
    for (const char ch : subKey) {
        if (ch == '\\' || ch == '/') {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += ch;
        }
    }
    parts.push_back(std::move(part));
    return parts;
}

// Counterpart of ExpandSettingText: "$HOME" is stored as "$$HOME" and read back as "$HOME", not as
// the folder the variable names.
std::string EscapeDollars(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        out += ch;
        if (ch == '$') out += '$';
    }
    return out;
}

bool IsNameStart(char ch) {
    return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_';
}

bool IsNameChar(char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
}

}  // namespace

std::string& gRegAppName() {
    static std::string name = kRegProductName;
    return name;
}

std::string ExecutableBaseName() {
    std::error_code ec;
    // The link names the running program's file; when it cannot be read or has no file name, the
    // product name is returned.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.filename().empty()) return kRegProductName;
    return exe.filename().string();
}

// Scans once from left to right. "$$" becomes "$", and $NAME or ${NAME} becomes the variable's
// value; a "$" at the end, before an unclosed "{" or before any other character is kept. With HOME
// set to /home/u, "$HOME/x $5" gives "/home/u/x $5".
std::string ExpandSettingText(const std::string& text) {
    if (text.find('$') == std::string::npos) return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch != '$' || i + 1 >= text.size()) {
            out += ch;
            ++i;
            continue;
        }
        const char next = text[i + 1];
        if (next == '$') {
            out += '$';
            i += 2;
            continue;
        }
        std::size_t nameStart = i + 1;
        std::size_t nameEnd = nameStart;
        std::size_t after = nameStart;
        if (next == '{') {
            const auto close = text.find('}', i + 2);
            if (close == std::string::npos) {
                out += ch;
                ++i;
                continue;
            }
            nameStart = i + 2;
            nameEnd = close;
            after = close + 1;
        } else if (IsNameStart(next)) {
            while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
            after = nameEnd;
        } else {
            out += ch;
            ++i;
            continue;
        }
        const std::string name = text.substr(nameStart, nameEnd - nameStart);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            out += value;
        } else {
            out.append(text, i, after - i);  // an unset variable stays as written
        }
        // Goes on behind the reference in the source text, so a "$" inside an inserted value is
        // not expanded again.
        i = after;
    }
    return out;
}

// The root is ignored, so the same path under another root reaches the same settings. An early
// return leaves settings_ empty, and StoredKey and KeyToWrite then give "". The path needs at
// least three parts, the first being SOFTWARE in any letter case; with exactly three the section
// is empty.
RegKey::RegKey(RegRoot /*root*/, const std::string& subKey, RegAccess access) {
    const auto parts = SplitKey(subKey);
    if (parts.size() < 3 || !EqualsNoCase(parts[0], "SOFTWARE")) return;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // Empty parts are refused too, so a doubled or trailing separator leaves the key unopened.
        if (!IsStorableName(parts[i])) return;
    }
    std::unique_ptr<QSettings> settings = OpenUsableUserSettings(parts[1], parts[2]);
    // Reading requires an existing settings file; opening for writing does not.
    if (!settings || (access == RegAccess::Read && !QFileInfo::exists(settings->fileName()))) return;
    section_.assign(parts.begin() + 3, parts.end());
    settings_ = std::move(settings);
}

RegKey::~RegKey() = default;

std::string RegKey::StoredKey(const std::string& name) const {
    if (!settings_) return {};
    std::vector<std::string> path = section_;
    path.push_back(name);
    return FindUserSettingsKey(*settings_, path).toStdString();
}

std::string RegKey::KeyToWrite(const std::string& name) const {
    if (!settings_) return {};
    std::vector<std::string> path = section_;
    path.push_back(name);
    return UserSettingsKeyToWrite(*settings_, path).toStdString();
}

std::string RegSectionKey(const std::string& appName, const std::string& section) {
    return std::string("SOFTWARE\\") + kRegOrganisation + "\\" + appName + "\\" + section;
}

// Sets no value itself; the result tells whether the store opens and can be written.
bool RegCreateKeyPath(RegRoot root, const std::string& subKey) {
    const RegKey key(root, subKey, RegAccess::Write);
    return key.IsOpen() && key.Settings()->isWritable();
}

namespace {

// Writes the values into the open key as texts (type 1) or numbers (type 4), then the file once;
// other types write nothing (true). A write that fails is said (UserSettingsFile.h).
bool WriteValues(const RegKey& key, const std::vector<std::pair<std::string, std::string>>& values, std::int32_t type) {
    if (!key.IsOpen()) return false;
    // All names are tested before the first value is set, so one bad name leaves the store
    // untouched.
    for (const auto& value : values)
        if (!IsStorableName(value.first)) return false;
    if (type != kRegSz && type != kRegDword) return true;
    QSettings& s = *key.Settings();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& [name, value] = values[i];
        // A name given again later in any letter case: the later value is the one written.
        if (std::any_of(values.begin() + static_cast<std::ptrdiff_t>(i) + 1, values.end(),
                        [&](const auto& later) { return EqualsNoCase(later.first, name); }))
            continue;
        const QString stored = ToQ(key.KeyToWrite(name));
        if (type == kRegSz) {
            s.setValue(stored, ToQ(EscapeDollars(value)));
            continue;
        }
        std::int64_t number = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        // The whole text must be a decimal integer: "", "12a" and "+5" fail. The signed and
        // unsigned 32-bit ranges are both accepted, -2147483648 to 4294967295.
        if (ec != std::errc() || ptr != value.data() + value.size() ||
            number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
        // Folds the upper unsigned half onto negative numbers, 4294967295 becoming -1, so the
        // number lies in the signed range that RegValueType accepts.
        s.setValue(stored, static_cast<qint64>(static_cast<std::int32_t>(static_cast<std::uint32_t>(number))));
    }
    s.sync();
    if (s.status() == QSettings::NoError) return true;
    SaySettingsNotSaved(s);
    return false;
}

}  // namespace

bool RegWriteValue(RegRoot root, const std::string& subKey, const std::string& name, const std::string& value,
                   std::int32_t type) {
    const RegKey key(root, subKey, RegAccess::Write);
    return WriteValues(key, {{name, value}}, type);
}

// Gives -1 when the key is not open or the value does not exist, but kRegNone for a stored value
// of an unsupported type or number range. RegQueryValueAny relies on that difference to choose its
// error.
std::int32_t RegValueType(const RegKey& key, const std::string& name) {
    if (!key.IsOpen() || !IsStorableName(name)) return -1;
    const std::string stored = key.StoredKey(name);
    if (stored.empty()) return -1;
    const QVariant v = key.Settings()->value(ToQ(stored));
    switch (v.metaType().id()) {
        case QMetaType::QString:
            return kRegSz;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            return ok && n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()
                       ? kRegDword
                       : kRegNone;
        }
        case QMetaType::QByteArray:
            return kRegBinary;
        case QMetaType::QStringList:
            return kRegMultiSz;
        default:
            return kRegNone;
    }
}

// A binary or list value gives false although it is stored, and so it does in RegValueExists.
bool RegValueTypeKnown(const RegKey& key, const std::string& name) {
    const std::int32_t type = RegValueType(key, name);
    return type == kRegSz || type == kRegExpandSz || type == kRegDword;
}

// Returns 0 with value filled, or leaves value unchanged and returns an error: key not open, no
// such value, or -1 for a type it does not convert.
std::int32_t RegQueryValueAny(const RegKey& key, const std::string& name, RegValue& value) {
    if (!key.IsOpen()) return kRegErrBadKey;
    const std::int32_t type = RegValueType(key, name);
    if (type < 0) return kRegErrNotFound;
    const QVariant v = key.Settings()->value(ToQ(key.StoredKey(name)));
    if (type == kRegSz) {
        // INI values carry no terminator, so the text is taken exactly as stored.
        value = ExpandSettingText(v.toString().toStdString());
        return 0;
    }
    if (type == kRegDword) {
        value = static_cast<std::int32_t>(v.toLongLong());
        return 0;
    }
    return -1;
}

bool RegValueExists(RegRoot root, const std::string& subKey, const std::string& name, RegAccess access) {
    const RegKey key(root, subKey, access);
    return RegValueTypeKnown(key, name);
}

RegValue RegReadValue(RegRoot root, const std::string& subKey, const std::string& name, RegAccess access) {
    const RegKey key(root, subKey, access);
    RegValue value;
    if (RegQueryValueAny(key, name, value) != 0) return RegValue{};
    return value;
}

// A number is returned as decimal text. The default is used for a result that is neither text nor
// number; a stored empty text is returned as it is.
std::string GetRegSetting(const std::string& appName, const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    const RegValue value = RegReadValue(RegRoot::LocalMachine, RegSectionKey(appName, section), key, RegAccess::Read);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
    return defaultValue;
}

// The result is dropped here; when the sync fails, WriteValues has already called
// SaySettingsNotSaved.
void SaveRegSetting(const std::string& appName, const std::string& section, const std::string& key,
                    const std::string& value) {
    RegWriteValue(RegRoot::LocalMachine, RegSectionKey(appName, section), key, value, kRegSz);
}

// Opens the key once and syncs once for the whole list, where repeated SaveRegSetting calls would
// do both for each value.
void SaveRegSettings(const std::string& appName, const std::string& section,
                     const std::vector<std::pair<std::string, std::string>>& values) {
    const RegKey key(RegRoot::LocalMachine, RegSectionKey(appName, section), RegAccess::Write);
    WriteValues(key, values, kRegSz);
}

// Accepts codes 33 to 125, so a blank (32) or "~" (126) makes the text unprintable; an empty text
// passes.
bool IsPrintableText(const std::string& text) {
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (code < 33 || code > 125) return false;
    }
    return true;
}

// "a b" contains a blank and becomes "@@@YSBi"; "ab" is returned unchanged.
std::string EncodeSettingText(const std::string& text) {
    if (IsPrintableText(text)) return text;
    return kCodedPrefix + Radix64Encode(text);
}

std::string DecodeSettingText(const std::string& stored) {
    // rfind with position 0 tests the beginning of the text alone. The 3 is the length of
    // kCodedPrefix and must change with it.
    if (stored.rfind(kCodedPrefix, 0) == 0) return Radix64Decode(std::string_view(stored).substr(3));
    return stored;
}

}  // namespace sv
