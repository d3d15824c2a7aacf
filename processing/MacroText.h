// Small text helpers of the macro values: the parts of a path as the macros show them ("/"
// separates; the extension is the text after the last "." of the last part), characters of UTF-8
// text, whole numbers in parameters. Pure functions, usable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sv {

// The last part: "/in/a.b.tif" gives "a.b.tif".
std::string PathLastPart(std::string_view path);

// The path without its last part and the "/" before it: "/in/a.tif" gives "/in", "/a.tif" gives
// "/", "a.tif" gives "".
std::string PathFolderPart(std::string_view path);

// The last part without its extension ("a.b"), and the extension without its dot ("tif"; "" when
// the last part has no ".").
std::string PathBasePart(std::string_view path);
std::string PathExtPart(std::string_view path);

// The page number of a page reference: the number after "?image=", 1 for a path without one.
std::int32_t PageOfReference(const std::string& path);

// The number of characters of a UTF-8 text, and the characters from start (from 0), at most
// count of them (npos: to the end); bytes that are no valid UTF-8 count one each.
std::size_t Utf8Length(std::string_view text);
std::string Utf8Mid(std::string_view text, std::size_t start, std::size_t count = std::string_view::npos);

// The whole number a text holds (blanks around it allowed, an optional sign): true and the number,
// or false when it holds anything else or a number beyond 32 bits. WholeNumberOrZero gives 0 then.
bool ReadWholeNumber(std::string_view text, std::int32_t& number);
std::int32_t WholeNumberOrZero(std::string_view text);

// The items of a macro's parameter text ("b2:s3:l4:u"), cut at ":": each item's first letter
// (lower-cased) with the whole number after it (0 when none; a later item of a letter wins).
struct ParamItems {
    std::unordered_map<char, std::int32_t> numbers;
    bool Has(char letter) const { return numbers.count(letter) != 0; }
    std::int32_t Number(char letter) const { return Has(letter) ? numbers.at(letter) : 0; }
};
ParamItems ReadParams(std::string_view param);

}  // namespace sv
