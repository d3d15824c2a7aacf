/*
 * Splits a PDF content stream into operators and their operands in a single forward pass. Next
 * calls Token until it yields a word; the tokens before that word are its operands, gathered in
 * the caller's vector. Both share pos_, the one read position, which only moves forward. Strings
 * are measured, not copied. Inline image data is skipped as raw bytes, since reading it as tokens
 * would give false operators. Malformed content raises no error: reading goes on, or ends with
 * false.
 */
#include "platform/vexilon/codecs/PdfContentOperators.h"


namespace sv::vx {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool IsDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

// Such characters make up names, numbers and operators, so `12/F1` splits before the slash.
bool IsRegular(char c) { return !IsSpace(c) && !IsDelimiter(c); }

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
    // At least one digit is required and the whole word must be used: "-.5" gives -0.5, while "-",
    // "." and "1e5" are no numbers and leave value untouched.
    if (!digits || i != word.size()) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool ContentOperators::Token(ContentOperand& operand, std::string_view& word) {
    const std::size_t n = data_.size();
    while (pos_ < n) {
        const char c = data_[pos_];
        if (IsSpace(c)) {
            ++pos_;
        } else if (c == '%') {
            while (pos_ < n && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
        } else {
            break;
        }
    }
    if (pos_ >= n) return false;
    word = {};
    operand = {};
    const char c = data_[pos_];
    if (c == '/') {
        const std::size_t start = ++pos_;
        while (pos_ < n && IsRegular(data_[pos_])) ++pos_;
        operand.kind = ContentOperand::Kind::Name;
        // A view of the content, so a #xx escape stays as written; a lone slash gives an empty
        // name.
        operand.name = data_.substr(start, pos_ - start);
    } else if (c == '(') {
        // A literal string: its bytes, with escapes counted as the byte each stands for.
        ++pos_;
        // Balanced inner parentheses belong to the string and count, the outer pair does not:
        // (a(b)c) has 5 bytes.
        int depth = 1;
        double bytes = 0;
        while (pos_ < n && depth > 0) {
            const char s = data_[pos_++];
            if (s == '\\' && pos_ < n) {
                const char e = data_[pos_++];
                if (e >= '0' && e <= '7') {
                    // An octal escape takes up to three digits, the first already read: \101 is
                    // one byte.
                    for (int k = 0; k < 2 && pos_ < n && data_[pos_] >= '0' && data_[pos_] <= '7'; ++k) ++pos_;
                } else if (e == '\r' || e == '\n') {
                    if (e == '\r' && pos_ < n && data_[pos_] == '\n') ++pos_;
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
    } else if (c == '<' && pos_ + 1 < n && data_[pos_ + 1] == '<') {
        // Tested before the single bracket, which would otherwise take a dictionary for a hex
        // string.
        pos_ += 2;
        operand.kind = ContentOperand::Kind::DictOpen;
    } else if (c == '>' && pos_ + 1 < n && data_[pos_ + 1] == '>') {
        pos_ += 2;
        operand.kind = ContentOperand::Kind::DictClose;
    } else if (c == '<') {
        ++pos_;
        double digits = 0;
        while (pos_ < n && data_[pos_] != '>') digits += HexValue(data_[pos_++]) >= 0 ? 1 : 0;
        if (pos_ < n) ++pos_;
        operand.kind = ContentOperand::Kind::String;
        operand.number = (digits + 1) / 2;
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
        // The character is regular here, so at least one is taken: the word is not empty, which is
        // how Next tells an operator from an operand.
        const std::size_t start = pos_;
        while (pos_ < n && IsRegular(data_[pos_])) ++pos_;
        const std::string_view text = data_.substr(start, pos_ - start);
        if (ParseNumber(text, operand.number)) operand.kind = ContentOperand::Kind::Number;
        else if (text == "true" || text == "false" || text == "null") operand.kind = ContentOperand::Kind::Other;
        else word = text;
    }
    return true;
}

// Called with pos_ just behind ID. An EI counts only when bounded on both sides, so the letters
// inside `xEIy` are passed over and the search goes on behind them.
void ContentOperators::SkipInlineImageData() {
    // The data runs from the byte after ID's one white-space byte to "EI" standing alone: its
    // length is not known from the dictionary when the data is filtered.
    if (pos_ < data_.size()) ++pos_;
    while (pos_ + 1 < data_.size()) {
        const std::size_t at = data_.find("EI", pos_);
        if (at == std::string_view::npos) break;
        const bool before = at == 0 || IsSpace(data_[at - 1]);
        const bool after = at + 2 >= data_.size() || IsSpace(data_[at + 2]) || IsDelimiter(data_[at + 2]);
        pos_ = at + 2;
        if (before && after) return;
    }
    // No end marker: the rest is taken as image data, and the next Token call returns false.
    pos_ = data_.size();
}

// Collects operands until an operator ends them: `1 0 0 RG` gives RG with three numbers. Operands
// with no operator behind them end in false.
bool ContentOperators::Next(std::string_view& op, std::vector<ContentOperand>& operands) {
    operands.clear();
    constexpr std::size_t kNone = kMaxOperands;
    lastString_ = lastNumber_ = kNone;
    ContentOperand operand;
    std::string_view word;
    while (Token(operand, word)) {
        if (!word.empty()) {
            // The image is reported here and not at BI, since only now are its keys complete: `BI
            // /W 8 /H 2 ID` gives BI with four operands.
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
            // Remembers where the last string and the last number stand, so that later ones past
            // the limit can be added to them.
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
                operands[slot].number += operand.number;
            }
        }
    }
    return false;
}

}  // namespace sv::vx
