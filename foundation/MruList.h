// The recent-projects list itself, without any window: slot 1 is the most recent
// entry, entries are compared without regard to case, and the list is kept in the
// settings as "MRU 1" to "MRU <gMruMax>" of the section "Recent Files".
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sv {

inline constexpr const char* kMruSection = "Recent Files";

// The number of slots in use: 10, set by the main window when it loads. Values
// outside 1..MruList::kCapacity are taken as the nearest bound.
std::int32_t& gMruMax();

// The file-name part of a path: the text after its last "/" (or "\").
std::string GetFileNameOnly(const std::string& path);

class MruList {
public:
    static constexpr std::int32_t kCapacity = 20;

    // A path, followed by "::" and the page number when page is above 0.
    static std::string MakeEntry(const std::string& path, std::int32_t page);
    // Menu caption of a slot: "&<slot>  <entry>" when the entry is shorter than 31
    // characters, else "&<slot>  <file name>"; "&" inside the entry is doubled so that it shows.
    static std::string Caption(std::int32_t slot, const std::string& entry);

    // The entry of a slot (1-based), "" for an empty slot or one outside the list.
    const std::string& Entry(std::int32_t slot) const;
    std::string DisplayName(std::int32_t slot) const { return GetFileNameOnly(Entry(slot)); }
    // Slots in use now (gMruMax, within bounds).
    static std::int32_t Slots();
    bool HasEntries() const;

    // Puts the entry at the top; false when it already was there (nothing changed).
    bool Add(const std::string& path, std::int32_t page);
    // Takes the entry out, the later ones moving up; false when it was not in the list.
    bool Remove(const std::string& path, std::int32_t page);
    void Clear();

    // Reads the list from the settings of the application: empty when "MRU 1" is empty.
    void Load(const std::string& appName);
    // Writes every slot, an empty slot as an empty text.
    void Save(const std::string& appName) const;

private:
    std::int32_t Find(const std::string& entry, std::int32_t from) const;

    std::array<std::string, kCapacity + 1> entries_;  // index 0 unused
};

}  // namespace sv
