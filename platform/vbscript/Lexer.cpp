/*
 * Turns script source into a flat list of tokens closed by an End token, and offers helpers that
 * lower-case names and fetch a source line for error messages. The main loop skips blanks, looks
 * at the next character and passes a fresh token to one reading function, which moves the shared
 * position past what it read and appends the token. Comments leave no token, and a few choices
 * look back at the last token appended. Errors leave as exceptions, so a caller gets the whole
 * list or nothing.
 */
#include "platform/vbscript/Lexer.h"

#include "platform/automation/VbDate.h"
#include "platform/vbscript/ScriptError.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace sv::vbs {

// Changes only ASCII letters and ignores the C locale; other bytes pass through, so the length
// stays the same.
std::string ToLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string SourceLine(std::string_view source, int line) {
    int current = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < source.size() && current < line; ++i) {
        if (source[i] == '\n' || (source[i] == '\r' && (i + 1 >= source.size() || source[i + 1] != '\n'))) {
            ++current;
            start = i + 1;
        }
    }
    // The source has fewer lines than asked for.
    if (current < line) return {};
    std::size_t end = start;
    while (end < source.size() && source[end] != '\r' && source[end] != '\n') ++end;
    return std::string(source.substr(start, end - start));
}

namespace {

// The word must already be in lower case; an ordinary name gives Kw::None.
Kw KeywordOf(const std::string& lower) {
    static const std::unordered_map<std::string, Kw> kWords = {
        {"and", Kw::And},         {"byref", Kw::ByRef},     {"byval", Kw::ByVal},     {"call", Kw::Call},
        {"case", Kw::Case},       {"class", Kw::Class},     {"const", Kw::Const},     {"dim", Kw::Dim},
        {"do", Kw::Do},           {"each", Kw::Each},       {"else", Kw::Else},       {"elseif", Kw::ElseIf},
        {"empty", Kw::Empty},     {"end", Kw::End},         {"eqv", Kw::Eqv},         {"erase", Kw::Erase},
        {"exit", Kw::Exit},       {"false", Kw::False},     {"for", Kw::For},         {"function", Kw::Function},
        {"get", Kw::Get},         {"goto", Kw::GoTo},       {"if", Kw::If},           {"imp", Kw::Imp},
        {"in", Kw::In},           {"is", Kw::Is},           {"let", Kw::Let},         {"loop", Kw::Loop},
        {"me", Kw::Me},           {"mod", Kw::Mod},         {"new", Kw::New},         {"next", Kw::Next},
        {"not", Kw::Not},         {"nothing", Kw::Nothing}, {"null", Kw::Null},       {"on", Kw::On},
        {"option", Kw::Option},   {"or", Kw::Or},           {"preserve", Kw::Preserve},
        {"private", Kw::Private}, {"property", Kw::Property}, {"public", Kw::Public}, {"redim", Kw::ReDim},
        {"resume", Kw::Resume},   {"select", Kw::Select},   {"set", Kw::Set},         {"step", Kw::Step},
        {"stop", Kw::Stop},       {"sub", Kw::Sub},         {"then", Kw::Then},       {"to", Kw::To},
        {"true", Kw::True},       {"until", Kw::Until},     {"wend", Kw::Wend},       {"while", Kw::While},
        {"with", Kw::With},       {"xor", Kw::Xor},
    };
    auto it = kWords.find(lower);
    return it == kWords.end() ? Kw::None : it->second;
}

// Plain ASCII tests: a byte above 127 is no letter, so LexOperator rejects it unless it stands in
// a string, comment, date or bracketed name.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '_'; }
// Line breaks are left out because they become tokens of their own.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// Good for one Run, which moves the token list out. It only borrows the source and the stop hook,
// so both must outlive it.
class Lexer {
public:
    Lexer(std::string_view src, const StopHook& stop) : src_(src), stop_(stop) {}

    std::vector<Token> Run() {
        while (true) {
            // Tested once per kStopCheckInterval tokens rather than for each one.
            if (out_.size() >= nextCheck_) CheckBounds();
            bool continued = false;
            bool space = SkipBlanks(continued);
            Token t;
            // Blanks leave no token, so the gap is recorded on the token that follows it.
            t.spaceBefore = space;
            t.continued = continued;
            // Taken before any reading, so line and column mark the token's start; the column
            // counts bytes from 0.
            t.line = line_;
            t.column = static_cast<int>(pos_ - lineStart_);
            if (pos_ >= src_.size()) {
                t.kind = Tok::End;
                out_.push_back(std::move(t));
                // The move is needed because out_ is a member and would otherwise be copied.
                return std::move(out_);
            }
            char c = src_[pos_];
            if (c == '\r' || c == '\n') {
                ConsumeNewline();
                t.kind = Tok::Newline;
                out_.push_back(std::move(t));
            } else if (c == '\'') {
                // Stops in front of the line break, so a Newline token still follows the comment.
                SkipToLineEnd();
            } else if (IsAlpha(c)) {
                LexName(t);
            } else if (IsDigit(c) || (c == '.' && pos_ + 1 < src_.size() && IsDigit(src_[pos_ + 1]) &&
                                      !AfterMemberable(space))) {
                // "x = .5" gives the number 0.5, but in "a.5" the dot follows a name directly and
                // becomes an operator.
                LexNumber(t);
            } else if (c == '&' && StartsRadixLiteral()) {
                // Must be tried before LexOperator, which would take the "&" as a joining
                // operator.
                LexRadix(t);
            } else if (c == '"') {
                LexString(t);
            } else if (c == '#') {
                LexDate(t);
            } else if (c == '[') {
                LexBracketName(t);
            } else {
                LexOperator(t);
            }
        }
    }

private:
    void CheckBounds() {
        // The next check is set one interval beyond the tokens read so far.
        nextCheck_ = out_.size() + kStopCheckInterval;
        if (out_.size() > kMaxTokens) Fail(1001, pos_);
        if (stop_.StopRequested())
            throw ScriptError(err::kUserInterrupt, kRuntimeSource, ErrorDescription(err::kUserInterrupt), line_,
                              static_cast<int>(pos_ - lineStart_));
    }

    // The column is measured from the start of the current line, so the given offset must lie on
    // that line.
    [[noreturn]] void Fail(std::int32_t number, std::size_t at) {
        ThrowCompileError(number, line_, static_cast<int>(at - lineStart_), SourceLine(src_, line_));
    }

    // "&H" and "&O" start a number when a decimal digit follows the letter ("&h01or&h02" is
    // 1 Or 2) or the whole word after it is digits of that base ("&hFF"); else "&" joins
    // ("x &hi" concatenates x and hi). "&" and a digit is an octal number.
    bool StartsRadixLiteral() const {
        if (pos_ + 1 >= src_.size()) return false;
        const char kind = src_[pos_ + 1];
        // A digit is enough here, even 8 or 9; LexRadix then reports those as errors.
        if (IsDigit(kind)) return true;
        const bool hex = kind == 'h' || kind == 'H';
        if (!hex && kind != 'o' && kind != 'O') return false;
        std::size_t p = pos_ + 2;
        if (p >= src_.size() || !IsIdentChar(src_[p])) return false;
        if (IsDigit(src_[p])) return true;
        // "&hFF" passes, but "&hFFg" does not and so joins with the name hFFg. For "&o" the word
        // already fails at its first character, since that is no digit here.
        for (; p < src_.size() && IsIdentChar(src_[p]); ++p)
            if (!(IsDigit(src_[p]) || (hex && std::isxdigit(static_cast<unsigned char>(src_[p]))))) return false;
        return true;
    }

    // A "." right after a name or ")" is member access, not the start of a number.
    bool AfterMemberable(bool space) const {
        if (space || out_.empty()) return false;
        const Token& p = out_.back();
        // Keywords and bracketed names count too, because they are also Name tokens.
        return p.kind == Tok::Name || p.isOp(")");
    }

    // Skips blanks and line continuations; returns whether anything was skipped, and sets
    // `continued` when a continuation was.
    bool SkipBlanks(bool& continued) {
        bool any = false;
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (IsBlank(c)) {
                ++pos_;
                any = true;
            } else if (c == '_' && IsContinuation()) {
                // The line break is consumed without a Newline token, which is what joins the two
                // lines; the line count still goes up.
                ++pos_;
                while (pos_ < src_.size() && IsBlank(src_[pos_])) ++pos_;
                ConsumeNewline();
                any = true;
                continued = true;
            } else {
                break;
            }
        }
        return any;
    }

    // Only blanks may stand between the "_" and the line end; the end of the source counts as a
    // line end. An "_" directly after a name never gets here, because LexName takes it as part of
    // the name.
    bool IsContinuation() const {
        std::size_t p = pos_ + 1;
        while (p < src_.size() && IsBlank(src_[p])) ++p;
        return p >= src_.size() || src_[p] == '\r' || src_[p] == '\n';
    }

    // The two tests in this order take CR LF as one break. The line start must be set after them,
    // or columns on the new line would be off.
    void ConsumeNewline() {
        if (pos_ < src_.size() && src_[pos_] == '\r') ++pos_;
        if (pos_ < src_.size() && src_[pos_] == '\n') ++pos_;
        ++line_;
        lineStart_ = pos_;
    }

    void SkipToLineEnd() {
        while (pos_ < src_.size() && src_[pos_] != '\r' && src_[pos_] != '\n') ++pos_;
    }

    void LexName(Token& t) {
        std::size_t start = pos_;
        while (pos_ < src_.size() && IsIdentChar(src_[pos_])) ++pos_;
        // 255 characters are allowed; the 256th is an error.
        if (pos_ - start > 255) Fail(1030, start);
        t.kind = Tok::Name;
        t.text = std::string(src_.substr(start, pos_ - start));
        t.lower = ToLower(t.text);
        // "Rem" starts a comment, except as a member name ("obj.Rem").
        if (t.lower == "rem" && (out_.empty() || !out_.back().isOp("."))) {
            // The token is dropped. The whole word was compared, so "Remark" stays a name.
            SkipToLineEnd();
            return;
        }
        // A keyword is still a Name token with its text kept, and only kw tells it apart.
        t.kw = KeywordOf(t.lower);
        out_.push_back(std::move(t));
    }

    // Takes any characters up to "]" on the same line. No keyword lookup is made, so "[select]" is
    // a plain name.
    void LexBracketName(Token& t) {
        std::size_t start = ++pos_;
        while (pos_ < src_.size() && src_[pos_] != ']' && src_[pos_] != '\r' && src_[pos_] != '\n') ++pos_;
        if (pos_ >= src_.size() || src_[pos_] != ']') Fail(1007, pos_);
        t.kind = Tok::Name;
        t.text = std::string(src_.substr(start, pos_ - start));
        t.lower = ToLower(t.text);
        ++pos_;
        out_.push_back(std::move(t));
    }

    // "12" gives an Integer, while "12.", "1e3" and the too large 2147483648 give a Double.
    void LexNumber(Token& t) {
        std::size_t start = pos_;
        bool isDouble = false;
        while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
        if (pos_ < src_.size() && src_[pos_] == '.') {
            isDouble = true;
            ++pos_;
            while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
        }
        if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
            // Looks ahead without moving, since an exponent needs a digit: "1e" and "1e+" are
            // errors.
            std::size_t p = pos_ + 1;
            if (p < src_.size() && (src_[p] == '+' || src_[p] == '-')) ++p;
            if (p < src_.size() && IsDigit(src_[p])) {
                isDouble = true;
                pos_ = p;
                while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
            } else {
                Fail(1031, start);
            }
        }
        // Makes "12abc" an error instead of a number followed by a name.
        if (pos_ < src_.size() && IsAlpha(src_[pos_])) Fail(1025, pos_);
        std::string digits(src_.substr(start, pos_ - start));
        double v = std::strtod(digits.c_str(), nullptr);
        // Catches a literal beyond the range of a double, such as 1e999, which strtod turns into
        // infinity.
        if (!std::isfinite(v)) Fail(1031, start);
        t.number = v;
        t.kind = (!isDouble && v <= 2147483647.0) ? Tok::Integer : Tok::Double;
        t.text = digits;
        out_.push_back(std::move(t));
    }

    // &Hxx, &Oxx and &nn: 16-bit values when they fit four hex digits, else 32-bit.
    void LexRadix(Token& t) {
        std::size_t start = pos_;
        ++pos_;
        // Without a letter the number is octal: "&17" is 15.
        int base = 8;
        if (src_[pos_] == 'h' || src_[pos_] == 'H') {
            base = 16;
            ++pos_;
        } else if (src_[pos_] == 'o' || src_[pos_] == 'O') {
            ++pos_;
        }
        // With 64 bits, one more digit cannot wrap before the limit is tested: even 0xFFFFFFFF
        // times 16 plus 15 fits.
        std::uint64_t value = 0;
        std::size_t digitStart = pos_;
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            int d;
            if (IsDigit(c)) d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else break;
            // An 8 or 9 in an octal number is an error, not the end of the number.
            if (d >= base) Fail(1031, start);
            value = value * base + d;
            if (value > 0xFFFFFFFFull) Fail(1031, start);
            ++pos_;
        }
        if (pos_ == digitStart) Fail(1031, start);
        bool forceLong = false;
        // A closing "&" belongs to the literal and forces the 32-bit reading: "&hFFFF" is -1 but
        // "&hFFFF&" is 65535.
        if (pos_ < src_.size() && src_[pos_] == '&') {
            forceLong = true;
            ++pos_;
        }
        double v;
        // The value is read as signed in its width: "&h8000" is -32768, "&h10000" is 65536 and
        // "&hFFFFFFFF" is -1.
        if (!forceLong && value <= 0xFFFF) v = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
        else v = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        t.kind = Tok::Integer;
        t.number = v;
        t.text = std::string(src_.substr(start, pos_ - start));
        out_.push_back(std::move(t));
    }

    // The token's text is the value without the outer quotes. A doubled quote stands for one, so
    // "a""b" in the source yields a"b.
    void LexString(Token& t) {
        std::size_t start = pos_++;
        std::string value;
        while (true) {
            // A string cannot run over a line end; the error points at the opening quote.
            if (pos_ >= src_.size() || src_[pos_] == '\r' || src_[pos_] == '\n') Fail(1033, start);
            char c = src_[pos_++];
            if (c == '"') {
                if (pos_ < src_.size() && src_[pos_] == '"') {
                    value += '"';
                    ++pos_;
                } else {
                    break;
                }
            } else {
                value += c;
            }
        }
        t.kind = Tok::String;
        t.text = std::move(value);
        out_.push_back(std::move(t));
    }

    void LexDate(Token& t) {
        std::size_t start = pos_++;
        std::size_t end = pos_;
        while (end < src_.size() && src_[end] != '#' && src_[end] != '\r' && src_[end] != '\n') ++end;
        // The closing "#" must stand on the same line.
        if (end >= src_.size() || src_[end] != '#') Fail(1032, start);
        std::string text(src_.substr(pos_, end - pos_));
        // A literal reads the same in code that Execute or Eval compiles after a SetLocale.
        const automation::RegionalScope processLocale(nullptr);
        auto serial = automation::ParseDate(text);
        if (!serial) Fail(1032, start);
        pos_ = end + 1;
        t.kind = Tok::Date;
        // The number holds the parsed date, and text keeps what stood between the signs.
        t.number = *serial;
        t.text = text;
        out_.push_back(std::move(t));
    }

    void LexOperator(Token& t) {
        static constexpr std::string_view kTwo[] = {"<>", "<=", ">=", "=<", "=>", "><"};
        static constexpr std::string_view kSingle = "+-*/\\^&=<>(),.:";
        std::string_view rest = src_.substr(pos_);
        std::string_view op;
        // Pairs are tried before single characters, or "<=" would split into "<" and "=". All have
        // two characters, so at most one can match.
        for (std::string_view two : kTwo)
            if (rest.starts_with(two)) op = two;
        if (op.empty()) {
            // Characters that start no token end up here, such as "?", a stray "]" or an "_" that
            // continues no line.
            if (kSingle.find(rest[0]) == std::string_view::npos) Fail(1032, pos_);
            op = rest.substr(0, 1);
        }
        pos_ += op.size();
        // VBScript accepts "=<", "=>" and "><" as "<=", ">=" and "<>".
        if (op == "=<") op = "<=";
        else if (op == "=>") op = ">=";
        else if (op == "><") op = "<>";
        t.kind = op == ":" ? Tok::Colon : Tok::Op;
        t.text = std::string(op);
        out_.push_back(std::move(t));
    }

    std::string_view src_;
    // A reference, so the caller's hook must live until Run returns.
    const StopHook& stop_;
    std::size_t nextCheck_ = kStopCheckInterval;
    std::size_t pos_ = 0;
    // Offset of the current line's first byte, from which columns are counted.
    std::size_t lineStart_ = 0;
    int line_ = 1;
    std::vector<Token> out_;
};

}  // namespace

// The tokens hold their own copies of the text, so the source need not outlive this call.
std::vector<Token> Tokenize(std::string_view source, const StopHook& stop) { return Lexer(source, stop).Run(); }

}  // namespace sv::vbs
