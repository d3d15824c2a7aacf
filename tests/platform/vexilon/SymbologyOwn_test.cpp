// Our own decoders: patch codes, Airline 2 of 5, Postnet/Planet and Royal Mail, drawn from
// their definitions at the quarter turns, resolutions and depths they are scanned at.
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "platform/vexilon/barcodes/TwoOfFiveAirline.h"

namespace sv::vx::test {
namespace {

TEST(SymbologyOwn, PatchCodesUprightAndLying) {
    for (char patch : std::string("12346T")) {
        for (int degrees : {0, 90}) {
            for (int dpi : {200, 300}) {
                const int bpp = dpi == 300 ? 1 : 8;
                SCOPED_TRACE(std::string("patch ") + patch + " at " + std::to_string(degrees) + ", " +
                             std::to_string(dpi) + " dpi");
                PageCanvas page(dpi);
                // Lying bars are drawn turned clockwise, so their first bar is on top.
                const BarcodeRect placed =
                    page.Place(PatchSymbol(patch, dpi), page.Width() * 0.5, page.Height() * 0.3, 1, degrees, 0.3 * dpi);
                const auto hits = ReadPageBarcodes(OneD(sym::kPatch), page.Finish(bpp));
                ASSERT_EQ(hits.size(), 1u);
                EXPECT_EQ(hits[0].text, std::string(1, patch));
                EXPECT_EQ(hits[0].type, sym::kPatch);
                EXPECT_EQ(hits[0].rotation, degrees ? rot::k90 : rot::k0);
                EXPECT_TRUE(RectNear(hits[0].rect, placed, 4));
            }
        }
    }
}

TEST(SymbologyOwn, Airline25InEveryDirectionWithOptionalCheckDigit) {
    const std::string value = "1234567";
    const std::string checked = value + std::to_string(Mod10CheckDigit(value));
    for (int degrees : {0, 90, 180, 270}) {
        SCOPED_TRACE(degrees);
        PageCanvas page(300);
        const BarcodeRect placed = page.Place(Airline25Symbol(checked), 1200, 900, 3, degrees);
        page.Place(Airline25Symbol("12345678"), 1200, 2400, 3, degrees);  // 8 does not check 1234567
        const Raster r = page.Finish(degrees % 180 ? 8 : 1);
        ReaderSettings s = OneD(sym::kAirline25);
        const auto hits = ReadPageBarcodes(s, r);
        ASSERT_EQ(Texts(hits), (std::vector<std::string>{checked, "12345678"}));
        EXPECT_EQ(hits[0].rotation, RotationFor(degrees));
        EXPECT_TRUE(RectNear(hits[0].rect, placed, 3));
        s.validateOptChecksum = sym::kAirline25;
        EXPECT_EQ(Texts(ReadPageBarcodes(s, r)), std::vector<std::string>{value});
    }
}

TEST(SymbologyOwn, PostnetAndPlanetUprightAndUpsideDown) {
    struct Case {
        std::string digits;
        bool planet;
        std::int32_t type;
    } cases[] = {{"12345", false, sym::kPostnet},
                 {"123456789", false, sym::kPostnet},
                 {"12345678901", false, sym::kPostnet},
                 {"40123456789", true, sym::kPlanet},
                 {"4012345678901", true, sym::kPlanet}};
    for (const Case& c : cases) {
        for (int degrees : {0, 180, 90}) {
            SCOPED_TRACE(c.digits + " at " + std::to_string(degrees));
            PageCanvas page(300);
            const std::string withCheck = c.digits + PostnetCheck(c.digits);
            const BarcodeRect placed = page.Place(PostnetSymbol(withCheck, c.planet, 300), 1200, 1000, 1, degrees);
            ReaderSettings s = OneD(sym::kPostnet);
            auto hits = ReadPageBarcodes(s, page.Finish(1));
            ASSERT_EQ(Texts(hits), std::vector<std::string>{c.digits});
            EXPECT_EQ(hits[0].type, c.type);
            EXPECT_EQ(hits[0].rotation, RotationFor(degrees));
            EXPECT_TRUE(RectNear(hits[0].rect, placed, 3));
            s.diagFlags = kDiagRawData;
            EXPECT_EQ(Texts(ReadPageBarcodes(s, page.Finish(8))), std::vector<std::string>{withCheck});
        }
    }
}

TEST(SymbologyOwn, PlanetAloneIgnoresPostnet) {
    PageCanvas page(300);
    page.Place(PostnetSymbol("12345" + std::string(1, PostnetCheck("12345")), false, 300), 1200, 600, 1);
    page.Place(PostnetSymbol("40123456789" + std::string(1, PostnetCheck("40123456789")), true, 300), 1200, 1600, 1);
    EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kPlanet), page.Finish(1))), std::vector<std::string>{"40123456789"});
}

TEST(SymbologyOwn, RoyalMailFourStateWithCheckCharacter) {
    for (int degrees : {0, 180, 270}) {
        for (int dpi : {200, 300}) {
            SCOPED_TRACE(std::to_string(degrees) + " " + std::to_string(dpi));
            const std::string value = "LU17 8XE2B";
            std::string clean;
            for (char c : value)
                if (c != ' ') clean.push_back(c);
            PageCanvas page(dpi);
            const BarcodeRect placed =
                page.Place(RoyalMailSymbol(clean + RoyalMailCheck(clean), dpi), page.Width() / 2, page.Height() / 3, 1,
                           degrees);
            page.Place(RoyalMailSymbol(clean + (RoyalMailCheck(clean) == 'A' ? 'B' : 'A'), dpi), page.Width() / 2,
                       page.Height() * 2 / 3, 1, degrees);  // wrong check character
            const auto hits = ReadPageBarcodes(OneD(sym::kFourState), page.Finish(dpi == 300 ? 1 : 8));
            ASSERT_EQ(Texts(hits), std::vector<std::string>{clean});
            EXPECT_EQ(hits[0].type, sym::kRoyalMail);
            EXPECT_EQ(hits[0].rotation, RotationFor(degrees));
            EXPECT_TRUE(RectNear(hits[0].rect, placed, 3));
        }
    }
}

}  // namespace
}  // namespace sv::vx::test
