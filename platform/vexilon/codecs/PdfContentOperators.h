// The operators of a PDF content stream with their operands, read one after the other from its
// decoded bytes as the renderer reads them: numbers, names, the byte lengths of strings, array and
// dictionary brackets. An inline image comes as the operator "BI" with its dictionary's keys and
// values for operands; its data is passed over. Nothing is allocated for a token: names view the
// content, which must outlive the reader.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sv::vx {

struct ContentOperand {
    enum class Kind : std::uint8_t { Number, Name, String, ArrayOpen, ArrayClose, DictOpen, DictClose, Other };
    Kind kind = Kind::Other;
    double number = 0;       // a Number's value; a String's length in bytes
    std::string_view name;   // a Name without its slash, as the content writes it
};

class ContentOperators {
public:
    explicit ContentOperators(std::string_view content) : data_(content) {}

    // The next operator and its operands; false at the end. At most kMaxOperands are kept (no
    // operator takes more): past them each string's bytes are added to the last string kept and
    // each number to the last number kept (one of each is added when none was), so that a TJ
    // array of any length shows all its glyphs and all its moves.
    bool Next(std::string_view& op, std::vector<ContentOperand>& operands);

    // The bytes read so far.
    std::size_t Position() const { return pos_; }

    static constexpr std::size_t kMaxOperands = 4096;

private:
    // The next token; false at the end. A word (operator, true, false, null) is left in word.
    bool Token(ContentOperand& operand, std::string_view& word);
    void SkipInlineImageData();

    std::string_view data_;
    std::size_t pos_ = 0;
    // The operands that take what comes past kMaxOperands: the last string and the last number.
    std::size_t lastString_ = 0, lastNumber_ = 0;
};

}  // namespace sv::vx
