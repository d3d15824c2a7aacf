/*
 * Splits PDF content into operators with their operands, and turns string operands into the bytes
 * they stand for. Next calls Token until it yields a word, which is the operator, and gathers the
 * operands met before it. ReadOn gets more content through more_ while a token is being read.
 * Operand names are views into the held content, not copies, so they should be used before the
 * following call of Next, which may drop the content already read.
 */
#include "platform/vexilon/drawing/PdfContentOperators.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sv::vx {

namespace {

// Each byte's class as the renderer's tokeniser sees it.
enum : unsigned char { kRegular = 0, kSpace = 1, kDelimiter = 2 };
// Bytes not listed stay kRegular. The casts to unsigned char keep bytes above 127 from becoming
// negative indexes.
constexpr auto kClasses = [] {
    std::array<unsigned char, 256> c{};
    for (const char s : {' ', '\n', '\r', '\t', '\f', '\0'}) c[static_cast<unsigned char>(s)] = kSpace;
    for (const char d : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) c[static_cast<unsigned char>(d)] = kDelimiter;
    return c;
}();

bool IsSpace(char c) { return kClasses[static_cast<unsigned char>(c)] == kSpace; }
bool IsDelimiter(char c) { return kClasses[static_cast<unsigned char>(c)] == kDelimiter; }
bool IsRegular(char c) { return kClasses[static_cast<unsigned char>(c)] == kRegular; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A number as the renderer reads it ("-.5", "3.", "+2"); nothing when the word is not one.
bool ParseNumber(std::string_view word, double& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    double v = 0;
    bool digits = false;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, digits = true) v = v * 10 + (word[i] - '0');
    if (i < word.size() && word[i] == '.') {
        double scale = 0.1;
        for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, scale /= 10, digits = true)
            v += (word[i] - '0') * scale;
    }
    // The whole word must be used up and hold at least one digit, so "-", "." and "1e5" are
    // refused and `value` is left as it was.
    if (!digits || i != word.size()) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace

void StringBytes(const ContentOperand& string, std::string& out) {
    out.clear();
    const std::string_view t = string.name;
    if (string.hex) {
        // `high` holds a first digit waiting for its second, -1 for none. Characters that are not
        // hex digits are passed over, and an odd last digit is taken as if a 0 followed: "41 4"
        // gives 0x41 and 0x40.
        int high = -1;
        for (const char c : t) {
            const int v = HexValue(c);
            if (v < 0) continue;
            if (high < 0) high = v;
            else out += static_cast<char>(high * 16 + v), high = -1;
        }
        if (high >= 0) out += static_cast<char>(high * 16);
        return;
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (t[i] != '\\' || i + 1 >= t.size()) {
            out += t[i];
            continue;
        }
        const char e = t[++i];
        if (e >= '0' && e <= '7') {
            int v = e - '0';
            // Up to three octal digits make one byte: \101 runs through 1, 8 and 65, an "A".
            // Values above 255 keep their low eight bits.
            for (int k = 0; k < 2 && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '7'; ++k) v = v * 8 + (t[++i] - '0');
            out += static_cast<char>(v & 0xFF);
        } else if (e == '\r' || e == '\n') {
            // An escaped line end adds nothing to the string, and CR LF counts as one line end.
            if (e == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            switch (e) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                // Any other character stands for itself, which covers escaped parentheses and the
                // backslash.
                default: out += e; break;
            }
        }
    }
}

// Reads pieces until byte `at` is held; false when the content ends before it. Growing pieces_ may
// move its bytes, so data_ is taken again and the operands in reading_ are shifted to the new
// place by their old offsets.
bool ContentOperators::ReadOn(std::size_t at) {
    const char* before = pieces_.data();
    while (at >= pieces_.size())
        if (!more_(pieces_)) break;
    data_ = pieces_;
    // The operands read so far view the content where it was held.
    if (pieces_.data() != before && reading_)
        for (ContentOperand& o : *reading_)
            if (!o.name.empty()) o.name = std::string_view(pieces_.data() + (o.name.data() - before), o.name.size());
    return at < data_.size();
}

// Returns true with `word` set for an operator, true with `word` empty for an operand, and false
// at the end of the content. Token starts are kept as offsets and the views cut only once the end
// is found, because reading on may move the bytes.
bool ContentOperators::Token(ContentOperand& operand, std::string_view& word) {
    while (Has(pos_)) {
        const char c = data_[pos_];
        if (IsSpace(c)) {
            ++pos_;
        } else if (c == '%') {
            while (Has(pos_) && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
        } else {
            break;
        }
    }
    if (!Has(pos_)) return false;
    word = {};
    const char c = data_[pos_];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c == '"') {
        // An operator (or true, false, null): no number begins so.
        const std::size_t start = pos_++;
        while (Has(pos_) && IsRegular(data_[pos_])) ++pos_;
        const std::string_view text = data_.substr(start, pos_ - start);
        if ((text.size() == 4 || text.size() == 5) && (text == "true" || text == "false" || text == "null")) {
            operand = {};
            return true;
        }
        word = text;
        return true;
    }
    operand = {};
    if (c == '/') {
        const std::size_t start = ++pos_;
        while (Has(pos_) && IsRegular(data_[pos_])) ++pos_;
        operand.kind = ContentOperand::Kind::Name;
        operand.name = data_.substr(start, pos_ - start);
    } else if (c == '(') {
        // A literal string: its bytes, with escapes counted as the byte each stands for.
        const std::size_t start = ++pos_;
        // Unescaped parentheses nest, and the inner ones belong to the string: (a(b)c) counts 5
        // bytes, and only the last ")" brings depth to 0.
        int depth = 1;
        double bytes = 0;
        while (Has(pos_) && depth > 0) {
            const char s = data_[pos_++];
            if (s == '\\' && Has(pos_)) {
                const char e = data_[pos_++];
                if (e >= '0' && e <= '7') {
                    for (int k = 0; k < 2 && Has(pos_) && data_[pos_] >= '0' && data_[pos_] <= '7'; ++k) ++pos_;
                } else if (e == '\r' || e == '\n') {
                    if (e == '\r' && Has(pos_) && data_[pos_] == '\n') ++pos_;
                    continue;  // a line continuation stands for nothing
                }
                ++bytes;
                continue;
            }
            if (s == '(') ++depth;
            if (s == ')' && --depth == 0) break;
            ++bytes;
        }
        operand.kind = ContentOperand::Kind::String;
        operand.number = bytes;
        // The closing parenthesis is left out of the view only if it was found; an unclosed string
        // runs to the end of the content.
        operand.name = data_.substr(start, pos_ - start - (depth == 0 ? 1 : 0));
    } else if (c == '<' && Has(pos_ + 1) && data_[pos_ + 1] == '<') {
        pos_ += 2;
        operand.kind = ContentOperand::Kind::DictOpen;
    } else if (c == '>' && Has(pos_ + 1) && data_[pos_ + 1] == '>') {
        pos_ += 2;
        operand.kind = ContentOperand::Kind::DictClose;
    } else if (c == '<') {
        const std::size_t start = ++pos_;
        double digits = 0;
        while (Has(pos_) && data_[pos_] != '>') digits += HexValue(data_[pos_++]) >= 0 ? 1 : 0;
        operand.name = data_.substr(start, pos_ - start);
        if (Has(pos_)) ++pos_;
        operand.kind = ContentOperand::Kind::String;
        operand.hex = true;
        // Rounds up as StringBytes does for an odd last digit: 3 digits make 2 bytes, and so do 4.
        operand.number = std::floor((digits + 1) / 2);
    } else if (c == '[') {
        ++pos_;
        operand.kind = ContentOperand::Kind::ArrayOpen;
    } else if (c == ']') {
        ++pos_;
        operand.kind = ContentOperand::Kind::ArrayClose;
    } else if (IsDelimiter(c)) {
        ++pos_;  // a stray ')', '>', '{' or '}': the renderer passes over it too
        operand.kind = ContentOperand::Kind::Other;
    } else {
        // The byte here is neither space nor delimiter, so the text holds at least one character.
        // That matters because Next takes an empty word to mean an operand.
        const std::size_t start = pos_;
        while (Has(pos_) && IsRegular(data_[pos_])) ++pos_;
        const std::string_view text = data_.substr(start, pos_ - start);
        if (ParseNumber(text, operand.number)) operand.kind = ContentOperand::Kind::Number;
        else if (text == "true" || text == "false" || text == "null") operand.kind = ContentOperand::Kind::Other;
        else word = text;
    }
    return true;
}

void ContentOperators::SkipInlineImageData() {
    // The data runs from the byte after ID's one white-space byte to "EI" standing alone: its
    // length is not known from the dictionary when the data is filtered.
    if (Has(pos_)) ++pos_;
    for (;;) {
        const std::size_t at = data_.find("EI", pos_);
        if (at == std::string_view::npos || !Has(at + 2)) {
            // Read on from the last byte (an "E" whose "I" is still to come).
            const std::size_t end = data_.size();
            if (!Has(end)) {
                pos_ = end;
                return;
            }
            // Only the last byte needs searching again, and the maximum keeps pos_ from moving
            // back before the point already reached.
            pos_ = std::max(pos_, end - 1);
            continue;
        }
        // Image data may contain "EI" by chance, so it counts only with white space (or the start
        // of the held content) before it and white space or a delimiter after it. Otherwise the
        // search goes on behind it.
        const bool before = at == 0 || IsSpace(data_[at - 1]);
        const bool after = IsSpace(data_[at + 2]) || IsDelimiter(data_[at + 2]);
        pos_ = at + 2;
        if (before && after) return;
    }
}

bool ContentOperators::Next(std::string_view& op, std::vector<ContentOperand>& operands) {
    operands.clear();
    // Lets ReadOn find the operands gathered so far and correct their views when the content
    // moves.
    reading_ = &operands;
    // Dropping content only after 65536 bytes, and once at least about half of what is held has
    // been read, keeps the moving of the rest cheap. It has to happen before the first token,
    // while no operand views the content.
    if (more_ && pos_ >= (1 << 16) && pos_ >= pieces_.size() / 2) {
        // What was read is let go of.
        pieces_.erase(0, pos_);
        data_ = pieces_;
        pos_ = 0;
    }
    constexpr std::size_t kNone = kMaxOperands;
    lastString_ = lastNumber_ = kNone;
    ContentOperand operand;
    std::string_view word;
    while (Token(operand, word)) {
        if (!word.empty()) {
            // The image is reported once, as "BI" with its keys and values as operands, after its
            // data has been passed over. The next call starts behind "EI".
            if (word == "ID") {
                SkipInlineImageData();
                op = "BI";
                return true;
            }
            if (word == "BI") {
                operands.clear();  // the keys and values that follow are the image's
                continue;
            }
            op = word;
            return true;
        }
        if (operands.size() < kMaxOperands) {
            if (operand.kind == ContentOperand::Kind::String) lastString_ = operands.size();
            if (operand.kind == ContentOperand::Kind::Number) lastNumber_ = operands.size();
            operands.push_back(operand);
        } else if (operand.kind == ContentOperand::Kind::String || operand.kind == ContentOperand::Kind::Number) {
            // A TJ array longer than any text line: its further strings and moves count with the
            // last of their kind kept (or one added past the others for them).
            std::size_t& slot = operand.kind == ContentOperand::Kind::String ? lastString_ : lastNumber_;
            if (slot == kNone) {
                slot = operands.size();
                operands.push_back(operand);
            } else {
                // Adding up keeps the totals of string bytes and of moves, though the kept
                // string's name still shows only its own text.
                operands[slot].number += operand.number;
            }
        }
    }
    // The content ended without another operator; operands read since the last one stay in the
    // list, but `op` is not set for them.
    return false;
}

}  // namespace sv::vx
