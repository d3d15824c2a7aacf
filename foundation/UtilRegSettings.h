// The user's settings store: named values in a section of an application's settings
// (preferences, remembered dialog entries, the recent-projects list). It is kept in the
// user's INI files, one [section] per section: $XDG_CONFIG_HOME/Koreth/<application>.ini, the
// application name in lower case (UserSettingsFile.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class QSettings;

namespace sv {

inline constexpr const char* kRegOrganisation = "Koreth";
inline constexpr const char* kRegProductName = "Sortivo";
inline constexpr const char* kRegConfigurationSection = "Configuration";

// The application name the recent-projects list and product-wide settings are stored
// under; the start-up sets it to the product name (that is also its initial value).
std::string& gRegAppName();

// The executable's base name: the application name of the form settings.
std::string ExecutableBaseName();

// ---- Named values ----

// The value, as text, of a section's value; the default when the section or value is
// missing or holds a kind of value that is not read (binary data, lists of values).
// Text is returned with environment references expanded: "$NAME" and "${NAME}" become the
// variable's value (left as written when it is not set) and "$$" stands for one "$".
std::string GetRegSetting(const std::string& appName, const std::string& section, const std::string& key,
                          const std::string& defaultValue);

// Writes the value as text, creating the section when missing ("$" is stored doubled, so the
// text reads back unchanged). A failure leaves the setting not stored, and is said once by the
// settings hold in use (UserSettingsFile.h).
void SaveRegSetting(const std::string& appName, const std::string& section, const std::string& key,
                    const std::string& value);
// The same for several values of a section, written to the file at once.
void SaveRegSettings(const std::string& appName, const std::string& section,
                     const std::vector<std::pair<std::string, std::string>>& values);

// ---- Control texts ----

// True when every byte of the text lies in 33..125 (no blanks, line breaks, "~" or bytes
// of characters beyond ASCII); the empty text is printable.
bool IsPrintableText(const std::string& text);

// A text as it is stored for a control: itself when printable, else "@@@" and its Radix64 form.
std::string EncodeSettingText(const std::string& text);

// The inverse: a stored text beginning with "@@@" is decoded, any other is returned as it is.
std::string DecodeSettingText(const std::string& stored);

// ---- Raw helpers ----
// Keys are written "SOFTWARE\Koreth\<application>\<section>": the organisation and the
// application choose the file, whatever their letter case, the section the group inside it.
// Both roots are the user's own settings (the machine-wide store is not writable for a normal
// user).

enum class RegRoot { LocalMachine, CurrentUser };
enum class RegAccess { Read, Write };

// Value types, numbered as the settings have always named them.
inline constexpr std::int32_t kRegNone = 0;
inline constexpr std::int32_t kRegSz = 1;
inline constexpr std::int32_t kRegExpandSz = 2;
inline constexpr std::int32_t kRegBinary = 3;
inline constexpr std::int32_t kRegDword = 4;
inline constexpr std::int32_t kRegMultiSz = 7;

// Status of RegQueryValueAny besides 0 (read) and -1 (a value of another type).
inline constexpr std::int32_t kRegErrNotFound = 2;
inline constexpr std::int32_t kRegErrBadKey = 161;

// A value read: nothing, a text or a 32-bit number.
using RegValue = std::variant<std::monostate, std::string, std::int32_t>;

// An open section. Opening fails (IsOpen false) for a key outside "SOFTWARE\<org>\<app>"
// or with names that cannot be file or group names, and, for reading, for a missing file.
// Section and value names are case-insensitive, as the keys they stand for: a value is found
// whatever the letter case its section and name were written in.
class RegKey {
public:
    RegKey(RegRoot root, const std::string& subKey, RegAccess access);
    ~RegKey();
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    bool IsOpen() const { return settings_ != nullptr; }
    // The whole file; the section's values are under the keys the two calls below give.
    QSettings* Settings() const { return settings_.get(); }

    // The file's key of the section's value of that name in any letter case (spelled as asked
    // first, then in the order of the file); empty when there is none.
    std::string StoredKey(const std::string& name) const;
    // Where the value is written: its stored key, else the name in the section as the file
    // spells it (as asked when the file has no such section yet).
    std::string KeyToWrite(const std::string& name) const;

private:
    std::unique_ptr<QSettings> settings_;
    std::vector<std::string> section_;  // the section's path, as asked
};

// The sub-key of a section: "SOFTWARE\Koreth\" + application + "\" + section.
std::string RegSectionKey(const std::string& appName, const std::string& section);

bool RegCreateKeyPath(RegRoot root, const std::string& subKey);
// Type 1 writes the text, type 4 the number held in the text; other types write nothing
// (true). False when the key cannot be opened or the write fails.
bool RegWriteValue(RegRoot root, const std::string& subKey, const std::string& name, const std::string& value,
                   std::int32_t type);
bool RegValueExists(RegRoot root, const std::string& subKey, const std::string& name, RegAccess access);
RegValue RegReadValue(RegRoot root, const std::string& subKey, const std::string& name, RegAccess access);
// 0 when read (value set), -1 for a value of another type, else kRegErrNotFound or kRegErrBadKey.
std::int32_t RegQueryValueAny(const RegKey& key, const std::string& name, RegValue& value);
bool RegValueTypeKnown(const RegKey& key, const std::string& name);
// The type a stored value counts as (kRegSz, kRegDword, kRegBinary, kRegMultiSz, or kRegNone
// for other kinds); -1 when there is no such value.
std::int32_t RegValueType(const RegKey& key, const std::string& name);

// Environment references of a stored text expanded as GetRegSetting describes.
std::string ExpandSettingText(const std::string& text);

}  // namespace sv
