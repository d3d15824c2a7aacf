// The operators of a PDF content stream with their operands, read one after the other from its
// decoded bytes as the renderer reads them: numbers, names, the byte lengths of strings, array and
// dictionary brackets. An inline image comes as the operator "BI" with its dictionary's keys and
// values for operands; its data is passed over. Nothing is allocated for a token: names view the
// content, which must outlive the reader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sv::vx {

struct ContentOperand {
    enum class Kind : std::uint8_t { Number, Name, String, ArrayOpen, ArrayClose, DictOpen, DictClose, Other };
    Kind kind = Kind::Other;
    bool hex = false;        // a String written in hexadecimal
    double number = 0;       // a Number's value; a String's length in bytes
    // A Name without its slash, as the content writes it; a String's text between its delimiters,
    // escapes and all (of the strings the operator keeps whole: see Next).
    std::string_view name;
};

// The bytes a String stands for, its escapes and hexadecimal digits read.
void StringBytes(const ContentOperand& string, std::string& out);

class ContentOperators {
public:
    explicit ContentOperators(std::string_view content) : data_(content) {}
    // Content that comes a piece at a time: `more` appends the next piece to the string it is
    // given, false at the end. Only the operator being read is held (however long it is).
    explicit ContentOperators(std::function<bool(std::string&)> more) : more_(std::move(more)) {}

    // The next operator and its operands; false at the end. At most kMaxOperands are kept (no
    // operator takes more): past them each string's bytes are added to the last string kept and
    // each number to the last number kept (one of each is added when none was), so that a TJ
    // array of any length shows all its glyphs and all its moves (the string kept then counts more
    // bytes than its text holds).
    bool Next(std::string_view& op, std::vector<ContentOperand>& operands);


    static constexpr std::size_t kMaxOperands = 4096;

private:
    // The next token; false at the end. A word (operator, true, false, null) is left in word.
    bool Token(ContentOperand& operand, std::string_view& word);
    void SkipInlineImageData();
    // Whether the byte at `at` is there, reading on for it when the content comes in pieces.
    bool Has(std::size_t at) { return at < data_.size() || (more_ && ReadOn(at)); }
    bool ReadOn(std::size_t at);

    std::string_view data_;
    std::size_t pos_ = 0;
    std::function<bool(std::string&)> more_;
    std::string pieces_;                       // the content read in pieces, from the operator being read
    std::vector<ContentOperand>* reading_ = nullptr;  // its operands so far, viewing pieces_
    // The operands that take what comes past kMaxOperands: the last string and the last number.
    std::size_t lastString_ = 0, lastNumber_ = 0;
};

}  // namespace sv::vx
