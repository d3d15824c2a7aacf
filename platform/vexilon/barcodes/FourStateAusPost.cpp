// Tables and parity follow the published Australia Post customer barcode definition: the N
// and C encoding tables as listed there, and Reed-Solomon parity over GF(64) built on the
// primitive polynomial x^6 + x + 1 with the generator polynomial
// x^4 + 30x^3 + 29x^2 + 17x + 48 (roots alpha^1 .. alpha^4).
#include "platform/vexilon/barcodes/FourStateAusPost.h"

namespace sv::vx {

namespace auspost {

namespace {

constexpr int kParitySymbols = 4;
constexpr int kStartStopBars = 2;
constexpr int kFccBars = 4;
constexpr int kSortingBars = 16;

// Powers and logarithms of the field element x (2), so that a product becomes a sum of logarithms.
// The 63 powers stand twice in exp: two logarithms add up to at most 124, which indexes the table
// without a modulo.
struct Gf64 {
    std::array<int, 126> exp{};
    std::array<int, 64> log{};
    Gf64() {
        int x = 1;
        for (int i = 0; i < 63; ++i) {
            exp[static_cast<std::size_t>(i)] = exp[static_cast<std::size_t>(i + 63)] = x;
            log[static_cast<std::size_t>(x)] = i;
            x <<= 1;
            // A carry out of the six bits is replaced by x + 1: 32 doubles to 64, and 64 ^ 0x43 =
            // 3.
            if (x & 64) x ^= 0x43;
        }
    }
    int Mul(int a, int b) const {
        // Zero has no logarithm; its log entry is merely the initial 0, the same as that of 1.
        if (a == 0 || b == 0) return 0;
        return exp[static_cast<std::size_t>(log[static_cast<std::size_t>(a)] +
                                            log[static_cast<std::size_t>(b)])];
    }
};

const Gf64& Field() {
    static const Gf64 field;
    return field;
}

// Looks up two bars at a time, the index in the table being the digit. No bars at all read as no
// digits and succeed; on a bad pair digits keeps what was read before it.
bool DecodeN(std::string_view bars, std::string& digits) {
    if (bars.size() % 2 != 0) return false;
    digits.clear();
    for (std::size_t i = 0; i < bars.size(); i += 2) {
        const std::string_view pair = bars.substr(i, 2);
        std::size_t d = 0;
        while (d < NTable().size() && pair != NTable()[d]) ++d;
        if (d == NTable().size()) return false;
        digits.push_back(static_cast<char>('0' + d));
    }
    return true;
}

// Gives 0 for a triple outside the table, which three bars of values 0 to 3 cannot produce.
char DecodeC(std::string_view triple) {
    for (const auto& [c, bars] : CTable())
        if (triple == bars) return c;
    return 0;
}

// The customer information field: tracker bars fill it up after its value. Digits are taken
// when the value reads in the N table, else characters of the C table (a trailing "333",
// the letter z, cannot be told apart from filler and is dropped).
bool DecodeCustomerField(std::string_view field, std::string& text) {
    // Stripping trackers cannot damage digits, as no N pair ends in 3. It can shorten a C
    // character, so the loop before the C lookup pads the value to whole triples: "000003" is cut
    // to "00000", fails as digits for its odd length, and is restored to "A" and a space.
    std::string value(field);
    while (!value.empty() && value.back() == '3') value.pop_back();
    if (DecodeN(value, text)) return true;
    // A field of 16 or 31 bars holds 5 or 10 triples and one spare bar, which must be filler.
    if (value.size() > field.size() / 3 * 3) return false;
    while (value.size() % 3 != 0) value.push_back('3');
    // The failed digit reading may have left digits here.
    text.clear();
    for (std::size_t i = 0; i < value.size(); i += 3)
        text.push_back(DecodeC(std::string_view(value).substr(i, 3)));
    return true;
}

}  // namespace

const std::array<const char*, 10>& NTable() {
    static constexpr std::array<const char*, 10> table = {"00", "01", "02", "10", "11",
                                                          "12", "20", "21", "22", "30"};
    return table;
}

// The 64 entries cover every triple of the four bar values once.
const std::array<std::pair<char, const char*>, 64>& CTable() {
    static const std::array<std::pair<char, const char*>, 64> table = {{
        {'A', "000"}, {'B', "001"}, {'C', "002"}, {'D', "010"}, {'E', "011"}, {'F', "012"}, {'G', "020"},
        {'H', "021"}, {'I', "022"}, {'J', "100"}, {'K', "101"}, {'L', "102"}, {'M', "110"}, {'N', "111"},
        {'O', "112"}, {'P', "120"}, {'Q', "121"}, {'R', "122"}, {'S', "200"}, {'T', "201"}, {'U', "202"},
        {'V', "210"}, {'W', "211"}, {'X', "212"}, {'Y', "220"}, {'Z', "221"}, {'0', "222"}, {'1', "300"},
        {'2', "301"}, {'3', "302"}, {'4', "310"}, {'5', "311"}, {'6', "312"}, {'7', "320"}, {'8', "321"},
        {'9', "322"}, {' ', "003"}, {'#', "013"}, {'a', "023"}, {'b', "030"}, {'c', "031"}, {'d', "032"},
        {'e', "033"}, {'f', "103"}, {'g', "113"}, {'h', "123"}, {'i', "130"}, {'j', "131"}, {'k', "132"},
        {'l', "133"}, {'m', "203"}, {'n', "213"}, {'o', "223"}, {'p', "230"}, {'q', "231"}, {'r', "232"},
        {'s', "233"}, {'t', "303"}, {'u', "313"}, {'v', "323"}, {'w', "330"}, {'x', "331"}, {'y', "332"},
        {'z', "333"},
    }};
    return table;
}

int CustomerFieldBars(int totalBars) {
    // The length fixes the field: 36 bars go to start, stop, both codes and parity, the rest to
    // the customer. With the 20 bars of the codes, each size makes whole three-bar symbols: 21, 36
    // or 51 bars.
    switch (totalBars) {
        case 37:
            return 1;  // the filler bar only
        case 52:
            return 16;
        case 67:
            return 31;
        default:
            return 0;
    }
}

// Divides the data, followed by four zero symbols, by the generator in a shift register; the
// remainder is the parity, highest power first. A single symbol 1 gives 30, 29, 17, 48.
std::array<int, 4> Parity(const std::vector<int>& symbols) {
    static constexpr std::array<int, kParitySymbols> kGenerator = {30, 29, 17, 48};  // below x^4
    std::array<int, kParitySymbols> parity{};
    for (int s : symbols) {
        const int feedback = (s & 63) ^ parity[0];
        for (std::size_t i = 0; i + 1 < parity.size(); ++i)
            parity[i] = parity[i + 1] ^ Field().Mul(feedback, kGenerator[i]);
        parity.back() = Field().Mul(feedback, kGenerator.back());
    }
    return parity;
}

}  // namespace auspost

// Works through cheap checks first: length, letters, start and stop bars, then parity, and only
// then the tables. Any failure gives an empty string, never a partial value.
std::string DecodeAustraliaPost(std::string_view bars) {
    using namespace auspost;
    const int total = static_cast<int>(bars.size());
    const int fieldBars = CustomerFieldBars(total);
    if (fieldBars == 0) return {};
    std::string values;
    for (char b : bars) {
        // The position in "FADT" is the bar's value: F 0, A 1, D 2, T 3.
        const auto at = std::string_view("FADT").find(b);
        if (at == std::string_view::npos) return {};
        values.push_back(static_cast<char>('0' + at));
    }
    // Start and stop are both ascender, tracker. A code read upside down begins with 3, 2 instead
    // and is refused here.
    if (values.compare(0, 2, "13") != 0 || values.compare(values.size() - 2, 2, "13") != 0) return {};

    const std::string_view all(values);
    const std::size_t dataBars = static_cast<std::size_t>(kFccBars + kSortingBars + fieldBars);
    // Three bars as base-4 digits: "312" is 48 + 4 + 2 = 54.
    auto symbolAt = [&](std::size_t bar) {
        return (all[bar] - '0') * 16 + (all[bar + 1] - '0') * 4 + (all[bar + 2] - '0');
    };
    std::vector<int> data;
    for (std::size_t b = kStartStopBars; b < kStartStopBars + dataBars; b += 3) data.push_back(symbolAt(b));
    const std::array<int, 4> parity = Parity(data);
    // Parity follows the data directly; in a 37-bar code it takes bars 23 to 34, counted from 0.
    for (std::size_t i = 0; i < parity.size(); ++i)
        if (symbolAt(kStartStopBars + dataBars + 3 * i) != parity[i]) return {};

    std::string fcc, sorting, customer;
    if (!DecodeN(all.substr(kStartStopBars, kFccBars), fcc)) return {};
    if (!DecodeN(all.substr(kStartStopBars + kFccBars, kSortingBars), sorting)) return {};
    const std::string_view field =
        all.substr(kStartStopBars + kFccBars + kSortingBars, static_cast<std::size_t>(fieldBars));
    // The shortest code has a lone filler bar, so its result is just the 2 and 8 digits of the
    // codes.
    if (total == 37 ? field != "3" : !DecodeCustomerField(field, customer)) return {};
    return fcc + sorting + customer;
}

}  // namespace sv::vx
