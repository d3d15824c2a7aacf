// Ordered map from text keys to values, keys compared without regard to case (stored
// lower-cased). Entries keep the order they were added in; adding a present key moves
// it to the end with the new value. Reached by key and by position (Keys/Values).
#pragma once

#include "foundation/UtilStrings.h"

#include <cstddef>
#include <cstdint>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace sv {

// The text ToString writes for a value: texts as they are, numbers and flags as VB's
// CStr would, anything else (object references such as XML nodes) as "[object]".
template <class V>
std::string DictionaryValueText(const V& value) {
    if constexpr (std::is_same_v<V, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_floating_point_v<V>) {
        return VbNumberText(static_cast<double>(value), std::is_same_v<V, float> ? 7 : 15);
    } else if constexpr (std::is_arithmetic_v<V>) {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s.precision(15);
        s << value;
        return s.str();
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        return "[object]";
    }
}

// Lookups by key are O(1). Removing an entry leaves a gap that is closed on the next
// positional access (Keys, Values, FindIndex), so removals stay cheap. The references
// that Keys and Values return show the dictionary as of that call; ask again after a
// change. V must be default-constructible and copyable. Not thread-safe, even for reads.
template <class V>
class clsDictionaryT {
public:
    // Position (from 1) of the key's entry; -1 when absent.
    std::int32_t FindIndex(std::string_view key) const {
        Compact();
        const auto it = index_.find(ToLowerText(key));
        if (it == index_.end()) return -1;
        return static_cast<std::int32_t>(it->second) + 1;
    }

    bool IsPresent(std::string_view key) const { return index_.count(ToLowerText(key)) != 0; }

    // Removes the key's entry; nothing when the key is absent.
    void Delete(std::string_view key) { Erase(ToLowerText(key)); }

    // "[options.ini]" CR LF, then "key=value" CR LF per entry in entry order.
    std::string ToString() const {
        Compact();
        std::string out = "[options.ini]\r\n";
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            out += keys_[i];
            out += '=';
            out += DictionaryValueText(values_[i]);
            out += "\r\n";
        }
        return out;
    }

    void Clear() {
        keys_.clear();
        values_.clear();
        dead_.clear();
        index_.clear();
        deadCount_ = 0;
    }

    // Removes any entry of the key, then appends the lower-cased key with val.
    void Add(std::string_view key, V val) {
        std::string stored = ToLowerText(key);
        Erase(stored);
        if (deadCount_ > 32 && deadCount_ > index_.size()) Compact();
        index_.emplace(stored, keys_.size());
        keys_.push_back(std::move(stored));
        values_.push_back(std::move(val));
        dead_.push_back(false);
    }

    // The key's value (a copy; an XML node or pointer still names the same object);
    // std::nullopt when the key is absent.
    std::optional<V> Find(std::string_view key) const {
        const auto it = index_.find(ToLowerText(key));
        if (it == index_.end()) return std::nullopt;
        return values_[it->second];
    }

    // The values in entry order; Values()[p - 1] belongs to position p.
    const std::vector<V>& Values() const {
        Compact();
        return values_;
    }

    // The lower-cased keys in entry order; Keys()[p - 1] belongs to position p.
    const std::vector<std::string>& Keys() const {
        Compact();
        return keys_;
    }

private:
    void Erase(const std::string& stored) {
        const auto it = index_.find(stored);
        if (it == index_.end()) return;
        const std::size_t slot = it->second;
        index_.erase(it);
        dead_[slot] = true;
        values_[slot] = V{};  // let go of an object value at once
        ++deadCount_;
    }

    // Closes the gaps left by removals, keeping entry order.
    void Compact() const {
        if (deadCount_ == 0) return;
        std::size_t to = 0;
        for (std::size_t from = 0; from < keys_.size(); ++from) {
            if (dead_[from]) continue;
            if (to != from) {
                keys_[to] = std::move(keys_[from]);
                values_[to] = std::move(values_[from]);
                index_[keys_[to]] = to;
            }
            ++to;
        }
        keys_.resize(to);
        values_.resize(to);
        dead_.assign(to, false);
        deadCount_ = 0;
    }

    // Mutable: positional reads close the gaps of earlier removals.
    mutable std::vector<std::string> keys_;
    mutable std::vector<V> values_;
    mutable std::vector<bool> dead_;
    mutable std::unordered_map<std::string, std::size_t> index_;  // stored key -> slot
    mutable std::size_t deadCount_ = 0;
};

// The dictionary of the item lister and the pairing rules: lower-cased image paths to image nodes.
using clsDictionary = clsDictionaryT<pugi::xml_node>;

}  // namespace sv
