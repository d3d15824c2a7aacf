/*
 * Keeps the recent entries in a fixed array whose index equals the slot number. Add and Remove
 * build the same entry text from path and page, look it up with Find and shift the neighbours.
 * Load and Save carry the slots in use to and from the settings; changes stay in memory until Save
 * is called.
 */
#include "foundation/MruList.h"

#include "foundation/UtilRegSettings.h"

#include <QString>

#include <algorithm>

namespace sv {

namespace {

constexpr std::size_t kMaxCaptionEntry = 30;

bool SameEntry(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string ValueName(std::int32_t slot) {
    return "MRU " + std::to_string(slot);
}

}  // namespace

// Callers may store any number through the reference; Slots() clamps it at each use.
std::int32_t& gMruMax() {
    static std::int32_t max = 10;
    return max;
}

std::string GetFileNameOnly(const std::string& path) {
    const auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string MruList::MakeEntry(const std::string& path, std::int32_t page) {
    return page > 0 ? path + "::" + std::to_string(page) : path;
}

std::string MruList::Caption(std::int32_t slot, const std::string& entry) {
    const std::size_t length = static_cast<std::size_t>(QString::fromStdString(entry).size());
    // The length counts UTF-16 units, not bytes: 30 still shows the whole entry, 31 only the file
    // name, with its "::page" ending if it has one.
    const std::string shown = length <= kMaxCaptionEntry ? entry : GetFileNameOnly(entry);
    std::string escaped;
    for (const char ch : shown) {
        escaped += ch;
        if (ch == '&') escaped += '&';
    }
    return "&" + std::to_string(slot) + "  " + escaped;
}

std::int32_t MruList::Slots() {
    return std::clamp(gMruMax(), 1, kCapacity);
}

const std::string& MruList::Entry(std::int32_t slot) const {
    // The result is a reference, so the empty text must outlive the call.
    static const std::string kNone;
    return slot >= 1 && slot <= Slots() ? entries_[static_cast<std::size_t>(slot)] : kNone;
}

bool MruList::HasEntries() const {
    for (std::int32_t i = 1; i <= Slots(); ++i) {
        if (!entries_[static_cast<std::size_t>(i)].empty()) return true;
    }
    return false;
}

// Returns 0 for "not found", which is free because slots start at 1.
std::int32_t MruList::Find(const std::string& entry, std::int32_t from) const {
    for (std::int32_t i = from; i <= Slots(); ++i) {
        if (SameEntry(entries_[static_cast<std::size_t>(i)], entry)) return i;
    }
    return 0;
}

bool MruList::Add(const std::string& path, std::int32_t page) {
    const std::string entry = MakeEntry(path, page);
    if (SameEntry(entries_[1], entry)) return false;
    std::int32_t k = Find(entry, 2);
    if (k == 0) k = Slots();  // not in the list: the last entry drops out
    // Runs downwards so that no entry is overwritten before it is copied. With A, B, C, D in four
    // slots, adding C gives k = 3 and C, A, B, D; adding E gives k = 4 and E, A, B, C.
    for (std::int32_t i = k - 1; i >= 1; --i) {
        entries_[static_cast<std::size_t>(i) + 1] = entries_[static_cast<std::size_t>(i)];
    }
    entries_[1] = entry;
    return true;
}

bool MruList::Remove(const std::string& path, std::int32_t page) {
    const std::string entry = MakeEntry(path, page);
    const std::int32_t k = Find(entry, 1);
    if (k == 0) return false;
    for (std::int32_t i = k; i < Slots(); ++i) {
        entries_[static_cast<std::size_t>(i)] = entries_[static_cast<std::size_t>(i) + 1];
    }
    // After the shift the last slot still holds a copy of its old entry, or the removed entry
    // itself.
    entries_[static_cast<std::size_t>(Slots())].clear();
    return true;
}

void MruList::Clear() {
    // Covers the whole array, so slots beyond the present limit do not keep old texts that a
    // larger limit would reveal.
    for (auto& e : entries_) e.clear();
}

void MruList::Load(const std::string& appName) {
    Clear();
    if (GetRegSetting(appName, kMruSection, ValueName(1), "").empty()) return;
    for (std::int32_t i = 1; i <= Slots(); ++i) {
        entries_[static_cast<std::size_t>(i)] = GetRegSetting(appName, kMruSection, ValueName(i), "");
    }
}

void MruList::Save(const std::string& appName) const {
    std::vector<std::pair<std::string, std::string>> values;
    // Empty slots are written too, so that a removed entry does not return with the next Load.
    for (std::int32_t i = 1; i <= Slots(); ++i) values.emplace_back(ValueName(i), entries_[static_cast<std::size_t>(i)]);
    SaveRegSettings(appName, kMruSection, values);
}

}  // namespace sv
