// USPS Intelligent Mail and Australia Post four-state codes: the published Intelligent Mail
// examples, check failures, and symbols drawn on pages upright and upside down.
#include "platform/vexilon/barcodes/FourStateAusPost.h"
#include "platform/vexilon/barcodes/FourStateImb.h"
#include "tests/support/FourStatePages.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include <bit>

namespace sv::vx::test {
namespace {

// Checks two four-state codes first as strings with one letter, A, D, F or T, for a bar, then as
// symbols found on a drawn page. Encoder helpers make the strings, the decoders turn them back
// into text, and an empty string is the decoders' answer to a refused code. Published bar strings
// anchor the round trips, since an encoder and a decoder wrong in the same way would still agree.
// The page tests draw such strings on a canvas and compare the reader's hits with what was placed.
const std::string kTracking = "01234567094987654321";

// Encoding examples of the Intelligent Mail barcode definition.
struct PublishedImb {
    // Both entries carry kTracking. The bars of the second also serve as the good code that the
    // damage checks start from.
    std::string routing, bars;
} const kPublished[] = {
    {"", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};

TEST(IntelligentMail, PublishedExamplesDecodeAndEncode) {
    for (const PublishedImb& p : kPublished) {
        SCOPED_TRACE(p.routing);
        // Tracking and routing come back as one run of digits without a separator: 20 digits for
        // the first example, 20 + 11 = 31 for the second.
        EXPECT_EQ(DecodeIntelligentMail(p.bars), kTracking + p.routing);
        EXPECT_EQ(IntelligentMailBars(kTracking, p.routing), p.bars);
    }
}

// Five of 13 bits can be chosen in 1287 ways and two of 13 in 78, so indices 0 to 1286 must hold
// five-bit values and the rest two-bit ones. A value held twice could not be decoded to one index.
TEST(IntelligentMail, CharacterTablesHoldEveryFiveAndTwoOf13Once) {
    const auto& table = imb::CharacterTable();
    std::vector<bool> seen(8192);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(std::popcount(table[i]), i < 1287 ? 5 : 2) << i;
        EXPECT_FALSE(seen[table[i]]) << i;
        seen[table[i]] = true;
    }
    // 65 bars with a descender and an ascender bit each fill 130 places, which are ten characters
    // of 13 bits. Letter and bit are flattened to one index: C with bit 4 is 2 * 13 + 4 = 30. Two
    // bars sharing a place would leave another character bit undrawn.
    std::vector<bool> used(130);
    for (const imb::BarBits& m : imb::BarMap())
        for (int bit : {(m.descChar - 'A') * 13 + m.descBit, (m.ascChar - 'A') * 13 + m.ascBit}) {
            EXPECT_FALSE(used[static_cast<std::size_t>(bit)]) << bit;
            used[static_cast<std::size_t>(bit)] = true;
        }
}

// The length of the routing must survive as well as its value: five zeros may not come back as no
// routing or as nine zeros. All zeros and all nines are the ends of the range for a length.
TEST(IntelligentMail, EveryRoutingLengthRoundTrips) {
    for (const std::string& tracking :
         {kTracking, std::string("00040123456200800001"), std::string("94999999999999999999")}) {
        for (const std::string routing :
             {"", "00000", "99999", "000000000", "987654321", "00000000000", "99999999999"}) {
            SCOPED_TRACE(tracking + " " + routing);
            EXPECT_EQ(DecodeIntelligentMail(IntelligentMailBars(tracking, routing)), tracking + routing);
        }
    }
}

TEST(IntelligentMail, RejectsWrongCheckAndDamagedBars) {
    // A flipped check bit inverts one character or moves codeword A: every character stays
    // valid, only the frame check sequence tells.
    for (unsigned flip : {0x001u, 0x200u, 0x400u, 0x7FFu})
        EXPECT_EQ(DecodeIntelligentMail(IntelligentMailBars(kTracking, "01234567891", flip)), "") << flip;
    // From here on finished bar strings are damaged, starting with one bar too few and one too
    // many.
    const std::string good = kPublished[1].bars;
    EXPECT_EQ(DecodeIntelligentMail(good.substr(1)), "");
    EXPECT_EQ(DecodeIntelligentMail(good + "T"), "");
    std::string lower = good;
    // Bar 10 of this code is an A, so the case alone changes.
    lower[10] = 'a';
    EXPECT_EQ(DecodeIntelligentMail(lower), "");
    // Bars 0 and 64 are A here and lose their ascender, bar 31 is T and gains both parts. Valid
    // characters have 2 or 5 bits set, or 11 or 8 when inverted, so one bit lost or up to two
    // gained leaves a count that no character has.
    for (std::size_t i : {0u, 31u, 64u}) {
        std::string damaged = good;
        damaged[i] = damaged[i] == 'T' ? 'F' : 'T';
        EXPECT_EQ(DecodeIntelligentMail(damaged), "") << i;
    }
    // Read in the wrong direction, a code is no code.
    std::string turned(good.rbegin(), good.rend());
    // Half a turn reverses the order and swaps ascenders with descenders, while F and T look the
    // same either way up.
    for (char& b : turned) b = b == 'A' ? 'D' : b == 'D' ? 'A' : b;
    EXPECT_EQ(DecodeIntelligentMail(turned), "");
}

// The decoder is given the bars alone, so it must find out by itself whether the customer data was
// written as digits or, with cTable, as characters. Data shorter than its field, such as 90 in a
// 52-bar code, must come back without any filling.
TEST(AustraliaPost, EveryLengthAndTableRoundTrips) {
    struct Case {
        std::string fcc, sorting, customer;
        bool cTable;
        std::size_t bars;
        std::string text;
    } const cases[] = {
        {"11", "39987520", "", false, 37, "1139987520"},
        {"45", "00000000", "", false, 37, "4500000000"},
        {"59", "39987520", "12345678", false, 52, "593998752012345678"},
        {"59", "39987520", "90", false, 52, "593998752090"},
        {"59", "39987520", "AB1z#", true, 52, "5939987520AB1z#"},
        {"59", "12345678", "Ab 1", true, 52, "5912345678Ab 1"},
        {"62", "39987520", "123456789012345", false, 67, "6239987520123456789012345"},
        {"62", "39987520", "Parcel 7x", true, 67, "6239987520Parcel 7x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fcc + c.sorting + c.customer);
        const std::string bars = AustraliaPostBars(c.fcc, c.sorting, c.customer, c.cTable);
        EXPECT_EQ(bars.size(), c.bars);
        EXPECT_EQ(DecodeAustraliaPost(bars), c.text);
    }
}

// Example barcodes printed in the symbology's own technical specification and printing
// guide, given as their rows of ascenders and descenders (a bar every other column).
TEST(AustraliaPost, PublishedExampleBarcodesDecode) {
    struct Example {
        const char* ascenders;
        const char* descenders;
        const char* text;
    } examples[] = {
        {"1000101010100010001010100000101010001010001000001010000010001000001000100",
         "0000100010000010101010001010000010101010001000101010001000100010000010000", "1196184209"},
        {"1000101010101010001010001010001010001000101000001000101010001010000000100",
         "0000100010000010001000100000001000100010000000000010001000000000001010000", "1139549554"},
        {"1000100000101000001010101010001010101010101010101010101010101010100000000000001010100010101010000010100",
         "0000001000100010101000000010001010001000100010101010100010101010100000101000000010001000101010000000000",
         "5956439111ABA 9"},
    };
    for (const Example& e : examples) {
        const std::string up = e.ascenders, down = e.descenders;
        std::string bars;
        // Even columns are bars and odd ones the gaps between them, hence the step of two. Columns
        // 0, 2 and 4 of the first example read 1/0, 0/0 and 1/1 (ascender/descender), which gives
        // A, T, F.
        for (std::size_t i = 0; i < up.size(); i += 2)
            bars += up[i] == '1' ? (down[i] == '1' ? 'F' : 'A') : (down[i] == '1' ? 'D' : 'T');
        EXPECT_EQ(DecodeAustraliaPost(bars), e.text) << bars;
    }
}

// Product in GF(64) modulo x^6 + x + 1, bit by bit.
int GfMul(int a, int b) {
    // Shift and add, where adding is XOR. Both factors must be below 64.
    int p = 0;
    for (; b; b >>= 1) {
        if (b & 1) p ^= a;
        a <<= 1;
        // Bit 6 is taken out by XOR with the modulus, 0x43 = 1000011 in binary, which keeps a
        // below 64: 32 doubled is 64, and 64 ^ 0x43 = 3.
        if (a & 64) a ^= 0x43;
    }
    return p;
}

// Checks the parity by its defining property instead of by stored values, with GfMul as arithmetic
// of its own, so that an error in the encoder's field arithmetic is not repeated here. Alpha is 2,
// and its powers tried are 2, 4, 8 and 16.
TEST(AustraliaPost, ParityMakesAlphaOneToFourRootsOfTheCodeword) {
    for (const std::vector<int>& data :
         {std::vector<int>{0, 0, 0, 0, 0, 0, 1}, std::vector<int>{63, 1, 2, 3, 4, 5, 6},
          std::vector<int>{5, 17, 42, 0, 63, 9, 33, 1, 2, 60, 61, 62}}) {
        std::vector<int> codeword = data;
        for (int p : auspost::Parity(data)) codeword.push_back(p);
        for (int power = 1, alpha = 2; power <= 4; ++power, alpha = GfMul(alpha, 2)) {
            int value = 0;  // Horner: the first symbol is the highest power
            for (int c : codeword) value = GfMul(value, alpha) ^ c;
            EXPECT_EQ(value, 0) << "alpha^" << power;
        }
    }
}

TEST(AustraliaPost, RejectsWrongParityAndDamagedBars) {
    // The lowest bit, the highest bit and all bits of a six-bit symbol.
    for (int flip : {1, 32, 63})
        EXPECT_EQ(DecodeAustraliaPost(AustraliaPostBars("11", "39987520", "", false, flip)), "") << flip;
    const std::string good = AustraliaPostBars("59", "39987520", "12345678");
    // Without this, the empty results below could come from a code that never decoded at all.
    ASSERT_EQ(DecodeAustraliaPost(good), "593998752012345678");
    // One bar from each part of the 52: start, format code, sorting code, customer data, parity
    // and stop. A single wrong bar is refused, not corrected, although the parity could locate it.
    for (std::size_t i : {0u, 3u, 20u, 36u, 44u, 51u}) {
        std::string damaged = good;
        damaged[i] = damaged[i] == 'F' ? 'A' : 'F';
        EXPECT_EQ(DecodeAustraliaPost(damaged), "") << i;
    }
    EXPECT_EQ(DecodeAustraliaPost(good.substr(0, 51)), "");
    std::string turned(good.rbegin(), good.rend());
    for (char& b : turned) b = b == 'A' ? 'D' : b == 'D' ? 'A' : b;
    EXPECT_EQ(DecodeAustraliaPost(turned), "");
}

// An empty text marks a symbol drawn with a wrong check, which must not be reported.
struct PageSymbol {
    std::string bars, text;
    std::int32_t type;
    FourStateSize size;
};

// Draws the symbols turned by degrees on an A4 page, from top left to bottom right.
Raster DrawPage(const std::vector<PageSymbol>& symbols, int dpi, int bpp, int degrees,
                std::vector<BarcodeRect>* placed = nullptr) {
    PageCanvas page(dpi);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        // Four symbols sit at 0.2, 0.4, 0.6 and 0.8 of both width and height, so they keep clear
        // of the edges and follow each other down the page.
        const double at = (i + 1.0) / (symbols.size() + 1);
        const BarcodeRect r = page.Place(FourStateSymbol(symbols[i].bars, symbols[i].size, dpi),
                                         page.Width() * at, page.Height() * at, 1, degrees);
        if (placed) placed->push_back(r);
    }
    return page.Finish(bpp);
}

TEST(FourStatePages, ReadUprightAndUpsideDownWithWrongChecksLeftOut) {
    // Good and bad symbols alternate, so hit i belongs to entry 2 * i in the checks below.
    const std::vector<PageSymbol> symbols = {
        {IntelligentMailBars(kTracking, "01234567891"), kTracking + "01234567891", sym::kIntelligentMail,
         kIntelligentMailSize},
        {IntelligentMailBars("00040123456200800001", "", 0x004), "", sym::kIntelligentMail,
         kIntelligentMailSize},
        {AustraliaPostBars("59", "39987520", "AB1z#", true), "5939987520AB1z#", sym::kAustraliaPost,
         kAustraliaPostSize},
        {AustraliaPostBars("11", "39987520", "", false, 5), "", sym::kAustraliaPost, kAustraliaPostSize},
    };
    for (int degrees : {0, 180, 90}) {
        for (int dpi : {200, 300}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(dpi) + " dpi");
            std::vector<BarcodeRect> placed;
            // The two resolutions also cover the two depths: 300 dpi as 1 bit, 200 dpi as 8 bit.
            const Raster page = DrawPage(symbols, dpi, dpi == 300 ? 1 : 8, degrees, &placed);
            const auto hits = ReadPageBarcodes(OneD(sym::kFourState), page);
            // Must stop the test on a mismatch, as surplus hits would index past the end of
            // symbols and placed. The order holds at each angle because the symbols are turned in
            // place, not the page.
            ASSERT_EQ(Texts(hits), (std::vector<std::string>{symbols[0].text, symbols[2].text}));
            for (std::size_t i = 0; i < hits.size(); ++i) {
                EXPECT_EQ(hits[i].type, symbols[2 * i].type);
                EXPECT_EQ(hits[i].rotation, RotationFor(degrees));
                EXPECT_TRUE(RectNear(hits[i].rect, placed[2 * i], 3));
            }
        }
    }
}

TEST(FourStatePages, EachSubKindFindsOnlyItsOwnCode) {
    // Given without its check character, which is added for drawing and is not part of the text
    // read back.
    const std::string royal = "LU178XE2B";
    const std::vector<PageSymbol> symbols = {
        {IntelligentMailBars(kTracking, "012345678"), kTracking + "012345678", sym::kIntelligentMail,
         kIntelligentMailSize},
        {AustraliaPostBars("62", "39987520", "123456789012345"), "6239987520123456789012345",
         sym::kAustraliaPost, kAustraliaPostSize},
    };
    PageCanvas canvas(300);
    for (std::size_t i = 0; i < symbols.size(); ++i)
        canvas.Place(FourStateSymbol(symbols[i].bars, symbols[i].size, 300), 1200, 800.0 + 800 * i, 1);
    canvas.Place(RoyalMailSymbol(royal + RoyalMailCheck(royal), 300), 1200, 2400, 1);
    const Raster page = canvas.Finish(1);
    // Types are bits that can be combined. The texts are expected in page order, from top to
    // bottom.
    struct Case {
        std::int32_t type;
        std::vector<std::string> texts;
    } const cases[] = {
        {sym::kIntelligentMail, {symbols[0].text}},
        {sym::kAustraliaPost, {symbols[1].text}},
        {sym::kRoyalMail, {royal}},
        {sym::kIntelligentMail | sym::kAustraliaPost, {symbols[0].text, symbols[1].text}},
        {sym::kFourState, {symbols[0].text, symbols[1].text, royal}},
        {sym::kPostnet, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto hits = ReadPageBarcodes(OneD(c.type), page);
        EXPECT_EQ(Texts(hits), c.texts);
        // A hit names its own single kind even when a combined type was asked for.
        for (const BarcodeHit& h : hits)
            EXPECT_EQ(h.type, h.text == royal             ? sym::kRoyalMail
                              : h.text == symbols[0].text ? sym::kIntelligentMail
                                                          : sym::kAustraliaPost);
    }
}

}  // namespace
}  // namespace sv::vx::test
