// Tokenizer of VBScript source: keywords, names, literals and operators with their line
// and column, comments and line continuations removed. The whole text is tokenized at
// once so the parser can look ahead and back freely.
#pragma once

#include "foundation/StopHook.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv::vbs {

enum class Tok : std::uint8_t {
    End,        // end of the text
    Newline,    // end of a line
    Colon,      // ":" statement separator
    Name,       // identifier or reserved word (see Token::kw)
    Integer,    // whole number literal (Integer or Long by size)
    Double,     // number literal with a fraction or exponent, or too large for Long
    String,
    Date,       // #...# literal, value is the date serial
    Op,         // operator or punctuation, see Token::text
};

enum class Kw : std::uint8_t {
    None, And, ByRef, ByVal, Call, Case, Class, Const, Dim, Do, Each, Else, ElseIf, Empty, End, Eqv, Erase,
    Exit, False, For, Function, Get, GoTo, If, Imp, In, Is, Let, Loop, Me, Mod, New, Next, Not, Nothing, Null,
    On, Option, Or, Preserve, Private, Property, Public, ReDim, Resume, Select, Set, Step, Stop, Sub, Then, To,
    True, Until, Wend, While, With, Xor
};

struct Token {
    Tok kind = Tok::End;
    Kw kw = Kw::None;
    bool spaceBefore = false;
    bool continued = false;  // a line continuation comes before it
    int line = 1;    // 1-based
    int column = 0;  // 0-based
    std::string text;   // name as written, operator text, or string value
    std::string lower;  // names: lower-cased text
    double number = 0;  // numbers and dates
    bool is(Tok k) const { return kind == k; }
    bool isKw(Kw k) const { return kind == Tok::Name && kw == k; }
    bool isOp(std::string_view op) const { return kind == Tok::Op && text == op; }
    bool endsStatement() const { return kind == Tok::End || kind == Tok::Newline || kind == Tok::Colon; }
};

// Bounds of compiling one piece of code, so a huge text costs bounded time and memory: the
// stop hook is asked every kStopCheckInterval tokens (and as often by the parser), and a
// text of more than kMaxTokens tokens fails with "Out of memory" (1001) where it crosses it.
inline constexpr std::size_t kMaxTokens = 1'000'000;
inline constexpr std::size_t kStopCheckInterval = 4096;

// Splits `source` into tokens; throws ScriptError (compile) on a bad character, number,
// string or date, and error 18 when `stop` asks to stop.
std::vector<Token> Tokenize(std::string_view source, const StopHook& stop = NeverStop());

// The text of line `line` (1-based) of `source`, without its line break.
std::string SourceLine(std::string_view source, int line);

std::string ToLower(std::string_view s);

}  // namespace sv::vbs
