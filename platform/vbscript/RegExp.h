// VBScript's regular expression objects: RegExp (New RegExp) with Pattern, IgnoreCase,
// Global, MultiLine, Test, Replace and Execute, and the Matches, Match and SubMatches
// collections Execute gives. Patterns use VBScript's ECMAScript-like syntax, matched by
// PCRE2 with bounded work; positions and lengths count characters, as elsewhere in scripts.
#pragma once

#include "platform/automation/Dispatch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sv::vbs {

// One match: its text, where it starts (0-based character index), its length, and the
// texts of its groups (Empty for a group that took no part).
struct RegExpMatch {
    std::string value;
    std::int32_t firstIndex = 0;
    std::int32_t length = 0;
    std::vector<automation::Variant> groups;
};

class RegExpObject : public automation::DispatchObject {
public:
    RegExpObject();
    ~RegExpObject() override;
    const automation::TypeInfo& GetTypeInfo() const override;

    // The matches in `text`: all of them with Global, else the first. Error 5017 and its
    // neighbours for a pattern that does not compile; 28 when a match needs more work than
    // a script may spend.
    std::vector<RegExpMatch> Matches(const std::string& text, bool all);
    std::string Replace(const std::string& text, const std::string& with);

    std::string pattern;
    bool ignoreCase = false;
    bool global = false;
    bool multiLine = false;

private:
    class Compiled;
    // The compiled pattern, made again when the pattern or a flag changed.
    const Compiled& Code();
    using MatchVisitor = std::function<void(RegExpMatch, std::size_t begin, std::size_t end)>;
    // Each match in turn (the first only without `all`), with its byte span in `text`.
    void Scan(const std::string& text, bool all, const MatchVisitor& visit);
    std::unique_ptr<Compiled> compiled_;
};

// The Matches collection: Count, Item(i) (default) and For Each.
class MatchCollection : public automation::DispatchObject {
public:
    explicit MatchCollection(std::vector<RegExpMatch> matches);
    const automation::TypeInfo& GetTypeInfo() const override;
    std::vector<automation::Variant> EnumerateItems() override;
    std::vector<automation::Variant> items;
};

// A Match: Value (default), FirstIndex, Length, SubMatches.
class MatchObject : public automation::DispatchObject {
public:
    explicit MatchObject(RegExpMatch m) : match(std::move(m)) {}
    const automation::TypeInfo& GetTypeInfo() const override;
    RegExpMatch match;
};

// A match's SubMatches: Count, Item(i) (default) and For Each.
class SubMatchCollection : public automation::DispatchObject {
public:
    explicit SubMatchCollection(std::vector<automation::Variant> groups) : items(std::move(groups)) {}
    const automation::TypeInfo& GetTypeInfo() const override;
    std::vector<automation::Variant> EnumerateItems() override { return items; }
    std::vector<automation::Variant> items;
};

}  // namespace sv::vbs
