// Tagged value strings: a text of items written tag[value] one after another, as
// in "Node[Doc/FileName]title[Document file name]isVal[1]". Values may nest further
// items; tags repeat freely and are compared without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sv {

// An ordered list of texts with optional keys that are unique without regard to
// case, like the platform collection the tagged strings fill.
class StringCollection {
public:
    // Adds a value; a non-empty key already present raises error 457.
    void Add(const std::string& value, const std::string& key = {});
    void Clear() { items_.clear(); }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // 1-based, like the collection it stands for.
    const std::string& Item(std::int32_t index) const { return items_.at(index - 1).second; }
    const std::string& Key(std::int32_t index) const { return items_.at(index - 1).first; }
    // The value stored under the key (case-insensitive); empty when none.
    std::string ItemByKey(std::string_view key) const;

private:
    std::vector<std::pair<std::string, std::string>> items_;  // key, value
};

class CFmtStr {
public:
    std::string sBuf;            // the whole tagged text; assigning it directly does not re-parse
    std::string sBracket = "[]";  // first character opens a value, last one closes it
    bool bNoTrim = false;        // GetString keeps the blanks around values

    std::int32_t Count() const { return static_cast<std::int32_t>(tags_.size()); }

    void Init();
    void SetStr(const std::string& str);
    void AddStr(const std::string& str);
    // Adds tag[val] at the end. Unless noConv, "[" and "]" in val become "(" and ")",
    // val is cut at a NUL and trimmed. An empty tag appends the value alone.
    void Append(const std::string& tag, const std::string& val, bool noConv = false);
    // Gives every item of the tag the value, or appends one item when none has the tag.
    void ReplaceS(const std::string& tag, const std::string& val, bool noConv = false);
    void Delete(const std::string& tag);
    bool IsPresent(std::string_view tag) const;

    // cfsType 0 restarts at the first matching item; any other value continues.
    std::int32_t GetLong(const std::string& tag, std::int32_t cfsType = 0);
    CFmtStr GetFmtStr(const std::string& tag, std::int32_t cfsType = 0);
    // The next value of the tag (of any tag when empty), its tag in tagOut; "" at the end.
    std::string Iterate(const std::string& tag, std::string& tagOut, std::int32_t cfsType = 0);
    std::string GetString(const std::string& tag, std::int32_t cfsType = 0);
    // Path of nested tags separated by "|", as in "A|y".
    std::string GetStringWithPath(const std::string& tagPath, const std::string& defaultValue = {});
    bool IsPresentWithPath(const std::string& tagPath);
    // Fills oClct with the values of the tag, or with all items keyed by their tags
    // when tag is empty; returns the tag of the last item added.
    std::string GetCollection(StringCollection& oClct, const std::string& tag);
    // Applies commands written del[tag] and add[tag[value]...].
    void Modify(const std::string& commands);
    // The items laid out on lines of at most nWidth characters (no limit when <= 0),
    // nested values below them, indented by nIndent + 2 per level.
    std::string FormatS(std::int32_t nWidth, std::int32_t nIndent);

private:
    void Parse();
    std::string OpenBracket() const;
    std::string CloseBracket() const;
    // Appends one item to a text under construction, by the rules of Append.
    void AppendItemText(std::string& buf, const std::string& tag, const std::string& val, bool noConv) const;
    void Rebuild(const std::string& tag, const std::string* newValue, bool noConv);

    std::vector<std::string> tags_;
    std::vector<std::string> values_;
    std::int32_t cursor_ = 0;
    // Where the last Iterate stopped and for which tag, so walking a tag's items is linear.
    std::size_t resumeAt_ = 0;
    std::string resumeTag_;
    bool resumeValid_ = false;
};

}  // namespace sv
