/*
 * Turns barcode input into strings of F, A, D and T bars, and such strings into pixel boxes. The
 * Intelligent Mail path packs its digits into one large number, splits that into codewords and
 * spreads the character bits over the bars. The Australia Post path works in base-4 bar values
 * from table lookup to parity, turning them into letters last. Both throw std::invalid_argument on
 * input they cannot encode, and FourStateSymbol draws the result of either.
 */
#include "tests/support/FourStatePages.h"

#include "platform/vexilon/barcodes/FourStateAusPost.h"
#include "platform/vexilon/barcodes/FourStateImb.h"

#include <stdexcept>
#include <vector>

namespace sv::vx::test {

namespace {

// True for an empty string, which lets an empty routing code or customer field through.
bool AllDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string NBars(const std::string& digits) {
    if (!AllDigits(digits)) throw std::invalid_argument("N table holds digits only");
    std::string bars;
    for (char d : digits) bars += auspost::NTable()[static_cast<std::size_t>(d - '0')];
    return bars;
}

std::string CBars(const std::string& text) {
    std::string bars;
    for (char c : text) {
        const char* found = nullptr;
        for (const auto& [ch, triple] : auspost::CTable())
            if (ch == c) found = triple;
        if (!found) throw std::invalid_argument("character not in the C table");
        bars += found;
    }
    return bars;
}

}  // namespace

std::string IntelligentMailBars(const std::string& tracking, const std::string& routing, unsigned fcsFlip) {
    using namespace imb;
    const std::size_t r = routing.size();
    if (tracking.size() != 20 || !AllDigits(tracking) || tracking[1] > '4' || !AllDigits(routing) ||
        (r != 0 && r != 5 && r != 9 && r != 11))
        throw std::invalid_argument("no Intelligent Mail tracking and routing code");
    // The offsets give each routing length its own range, so leading zeros survive: "00000"
    // becomes 1, "000000000" 100001 and no routing 0.
    Binary data = r == 0 ? 0 : std::stoull(routing) + 1 + (r >= 9 ? 100000 : 0) + (r == 11 ? 1000000000 : 0);
    data = data * 10 + static_cast<unsigned>(tracking[0] - '0');
    // The second tracking digit is at most 4, hence base 5.
    data = data * 5 + static_cast<unsigned>(tracking[1] - '0');
    for (std::size_t i = 2; i < 20; ++i) data = data * 10 + static_cast<unsigned>(tracking[i] - '0');
    // Taken over the whole number, so it must precede the divisions below.
    const unsigned fcs = FrameCheck(data) ^ fcsFlip;

    std::uint32_t codewords[kCodewords];
    // Remainders fill the codewords from last to first; what is left of data becomes codeword 0.
    codewords[kCodewords - 1] = static_cast<std::uint32_t>(data % kLastCodewordRange);
    data /= kLastCodewordRange;
    for (int i = kCodewords - 2; i >= 1; --i, data /= kCodewordRange)
        codewords[i] = static_cast<std::uint32_t>(data % kCodewordRange);
    codewords[0] = static_cast<std::uint32_t>(data);
    codewords[kCodewords - 1] *= 2;
    // Bit 10 of the check moves codeword 0 into a higher range; the lower bits each invert all 13
    // bits of one character below.
    if (fcs & 0x400) codewords[0] += kFirstCodewordRange;

    unsigned characters[kCodewords];
    for (int i = 0; i < kCodewords; ++i) {
        characters[i] = CharacterTable()[codewords[i]];
        if (fcs & (1u << i)) characters[i] ^= 0x1FFF;
    }
    std::string bars;
    for (const BarBits& m : BarMap()) {
        const bool desc = characters[m.descChar - 'A'] >> m.descBit & 1,
                   asc = characters[m.ascChar - 'A'] >> m.ascBit & 1;
        bars.push_back(desc && asc ? 'F' : asc ? 'A' : desc ? 'D' : 'T');
    }
    return bars;
}

std::string AustraliaPostBars(const std::string& fcc, const std::string& sorting, const std::string& customer,
                              bool cTable, int parityFlip) {
    if (fcc.size() != 2 || sorting.size() != 8)
        throw std::invalid_argument("FCC has 2 digits, sorting code 8");
    const int total = fcc == "59" ? 52 : fcc == "62" ? 67 : 37;
    std::string values = NBars(fcc) + NBars(sorting) + (cTable ? CBars(customer) : NBars(customer));
    const std::size_t dataBars = 20 + static_cast<std::size_t>(auspost::CustomerFieldBars(total));
    if (values.size() > dataBars) throw std::invalid_argument("customer information too long");
    // Value 3 becomes 'T' in the final mapping, so unused customer space is trackers.
    values.resize(dataBars, '3');  // filler bars
    std::vector<int> symbols;
    // Three bars make one symbol of 0 to 63: "123" gives 16 + 8 + 3 = 27. This needs dataBars to
    // be a multiple of three.
    for (std::size_t i = 0; i < values.size(); i += 3)
        symbols.push_back((values[i] - '0') * 16 + (values[i + 1] - '0') * 4 + (values[i + 2] - '0'));
    std::array<int, 4> parity = auspost::Parity(symbols);
    parity[0] ^= parityFlip;
    // Each parity symbol goes back to three base-4 digits, highest first, so 27 is appended as
    // "123".
    for (int p : parity)
        for (int shift : {4, 2, 0}) values.push_back(static_cast<char>('0' + (p >> shift & 3)));
    std::string bars;
    // The "13" at either end becomes the bars A and T.
    for (char v : "13" + values + "13") bars.push_back("FADT"[v - '0']);
    return bars;
}

SymbolShape FourStateSymbol(const std::string& bars, const FourStateSize& size, double dpi) {
    const double pitch = size.pitch * dpi, width = size.width * dpi, full = size.full * dpi;
    // Trackers sit midway in the full height; ascenders extend the box to 0, descenders to full.
    const double trackTop = (size.full - size.tracker) / 2 * dpi, trackBottom = full - trackTop;
    SymbolShape s;
    double x = 0;
    for (char b : bars) {
        const bool up = b == 'F' || b == 'A', down = b == 'F' || b == 'D';
        s.boxes.push_back({x, up ? 0 : trackTop, x + width, down ? full : trackBottom});
        x += pitch;
    }
    // The loop leaves x one pitch beyond the last bar's left edge.
    s.width = x - pitch + width;
    s.height = full;
    return s;
}

}  // namespace sv::vx::test
