// Our own decoders: patch codes, Airline 2 of 5, Postnet/Planet and Royal Mail, drawn from
// their definitions at the quarter turns, resolutions and depths they are scanned at.
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "platform/vexilon/barcodes/TwoOfFiveAirline.h"
#include "tests/support/FourStatePages.h"
#include "tests/support/PhotoPages.h"

#include <random>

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

// Under "any angle" the 45-degree views see a patch too: it is still one patch, named as
// read from the left or the top of the page (a patch turned over reads backwards: 1 and 6,
// 3 and T swap), with or without a resolution.
TEST(SymbologyOwn, PatchSheetAtAnyAngleIsOnePatch) {
    const std::string patches = "12346T", turnedOver = "62T413";
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const char patch = patches[i];
        for (int degrees : {0, 90, 180, 270}) {
            for (bool dpiKnown : {true, false}) {
                SCOPED_TRACE(std::string("patch ") + patch + " at " + std::to_string(degrees) +
                             (dpiKnown ? "" : " without resolution"));
                PageCanvas page(200);
                page.AddTextClutter(4, 100, 600);
                page.Place(PatchSymbol(patch, 200), 800, 1200, 1, degrees, 80);
                Raster r = page.Finish(degrees % 180 ? 8 : 1);
                if (!dpiKnown) r.xDpi = r.yDpi = 0;
                const auto hits = ReadPageBarcodes(OneD(sym::kPatch, dir::kAnyAngle), r);
                const char seen = degrees < 180 ? patch : turnedOver[i];
                ASSERT_EQ(Texts(hits), std::vector<std::string>{std::string(1, seen)});
                EXPECT_EQ(hits[0].rotation, degrees % 180 ? rot::k90 : rot::k0);
            }
        }
    }
}

// Photos hold many bars and holes that are no patch: a perforated plate, and the bars of
// Code 39 and EAN-13 symbols seen close up (photos carry no resolution).
TEST(SymbologyOwn, NoPatchInPhotosOfPlatesOrOtherCodes) {
    const ReaderSettings all = Everything1D();
    {
        SymbolShape plate;
        std::mt19937 rng(9);
        plate.width = plate.height = 1200;
        for (int row = 0; row < 35; ++row)
            for (int col = 0; col < 35; ++col) {
                // Round holes of slightly varying size, in staggered rows.
                const double r = 8 + rng() % 8, cx = col * 34 + (row % 2) * 17 + 17, cy = row * 34 + 17;
                for (int k = -4; k <= 4; ++k) {
                    const double dy = r * k / 4.5, half = std::sqrt(r * r - dy * dy);
                    plate.boxes.push_back({cx - half, cy + dy - r / 9, cx + half, cy + dy + r / 9});
                }
            }
        PageCanvas page(150);
        page.Place(plate, page.Width() / 2.0, page.Height() / 2.0, 1, 7);
        for (unsigned seed : {1u, 2u}) {
            PhotoLook look;
            look.seed = seed;
            EXPECT_EQ(Texts(ReadPageBarcodes(all, PhotoOf(page.Finish(8), look))), std::vector<std::string>{});
        }
    }
    {
        // Four bars like a patch (narrow, wide, wide, narrow) among the bars of another
        // code, whose spaces are up to two and a half narrow bars wide.
        SymbolShape bars;
        double x = 0;
        const double widths[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2.5, 1, 1, 2.5, 1, 2.5, 1, 1, 2.5, 2, 1, 3, 1, 1};
        for (std::size_t k = 0; k < std::size(widths); ++k) {
            if (k % 2 == 0) bars.boxes.push_back({x, 0, x + widths[k], 40});
            x += widths[k];
        }
        bars.width = x;
        bars.height = 40;
        PageCanvas page(150);
        page.Place(bars, 620, 700, 12);
        page.Place(ZxSymbol(ZXing::BarcodeFormat::Code39, "C1", 30), 620, 1400, 10);
        EXPECT_EQ(Texts(ReadPageBarcodes(all, PhotoOf(page.Finish(8)))), std::vector<std::string>{"C1"});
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

// With every symbology on and any angle, an Airline 2 of 5 symbol is one value (no short
// values read across its bars in the turned views) and an Interleaved 2 of 5 symbol holds
// no Airline 2 of 5 value.
TEST(SymbologyOwn, Airline25AndI25WithEverythingOnAreReadOnce) {
    const ReaderSettings all = Everything1D();
    for (int degrees : {0, 90, 180, 270}) {
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(bpp) + " bit");
            PageCanvas page(300);
            page.Place(Airline25Symbol("12345678"), 1200, 700, 3, degrees);
            page.Place(ZxSymbol(ZXing::BarcodeFormat::ITF, "00780412345678"), 1200, 1700, 3, degrees);
            page.Place(ZxSymbol(ZXing::BarcodeFormat::ITF, "1234567890"), 1200, 2700, 3, degrees);
            const auto hits = ReadPageBarcodes(all, page.Finish(bpp));
            ASSERT_EQ(Texts(hits), (std::vector<std::string>{"12345678", "00780412345678", "1234567890"}));
            EXPECT_EQ(hits[0].type, sym::kAirline25);
            EXPECT_EQ(hits[1].type, sym::kI25);
            EXPECT_EQ(hits[2].type, sym::kI25);
        }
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

namespace sv::vx::test {
namespace {

// One symbol of each postal code, as the tests place them.
struct PostalSymbol {
    SymbolShape shape;
    std::string text;
    std::int32_t type;
};

std::vector<PostalSymbol> EveryPostalCode(double dpi) {
    const std::string zip = "123456789", planet = "40123456789", royal = "LU178XE2B";
    const std::string tracking = "01234567094987654321";
    return {
        {PostnetSymbol(zip + PostnetCheck(zip), false, dpi), zip, sym::kPostnet},
        {PostnetSymbol(planet + PostnetCheck(planet), true, dpi), planet, sym::kPlanet},
        {RoyalMailSymbol(royal + RoyalMailCheck(royal), dpi), royal, sym::kRoyalMail},
        {FourStateSymbol(IntelligentMailBars(tracking, "01234567891"), kIntelligentMailSize, dpi),
         tracking + "01234567891", sym::kIntelligentMail},
        {FourStateSymbol(AustraliaPostBars("11", "39987520"), kAustraliaPostSize, dpi), "1139987520",
         sym::kAustraliaPost},
    };
}

// Every scanner skews a page a little: each postal code is read at each quarter turn and
// skewed up to 3 degrees either way, with its type, direction and rectangle.
TEST(SymbologyOwn, PostalCodesOnSkewedPages) {
    const std::vector<PostalSymbol> symbols = EveryPostalCode(300);
    for (int quarter : {0, 90, 180, 270}) {
        for (double skew : {0.5, 1.5, 3.0, -0.5, -1.5, -3.0}) {
            const double degrees = quarter + skew;
            SCOPED_TRACE(std::to_string(degrees) + " degrees");
            PageCanvas page(300);
            std::vector<BarcodeRect> placed;
            for (std::size_t i = 0; i < symbols.size(); ++i) {
                // Down the page for horizontal codes, across it for vertical ones.
                const double along = 500.0 + 620 * i;
                placed.push_back(quarter % 180 ? page.Place(symbols[i].shape, 300 + along * 0.6, 1750, 1, degrees)
                                               : page.Place(symbols[i].shape, 1240, along, 1, degrees));
            }
            const Raster r = page.Finish(quarter % 180 ? 8 : 1);
            const auto hits =
                ReadPageBarcodes(OneD(sym::kPostnetFamily | sym::kFourStateFamily, dir::kAnyAngle), r);
            ASSERT_EQ(hits.size(), symbols.size());
            for (const PostalSymbol& s : symbols) {
                SCOPED_TRACE(s.text);
                const auto hit =
                    std::find_if(hits.begin(), hits.end(), [&](const BarcodeHit& h) { return h.text == s.text; });
                ASSERT_NE(hit, hits.end());
                EXPECT_EQ(hit->type, s.type);
                EXPECT_EQ(hit->rotation, RotationFor(quarter));
                EXPECT_TRUE(RectNear(hit->rect, placed[static_cast<std::size_t>(&s - symbols.data())], 4));
                EXPECT_NEAR(hit->moduleSize, 0.02 * 300, 2);
            }
        }
    }
}

// A vertical code with lines of text above and below it: the text's strokes lie in line
// with its bars.
TEST(SymbologyOwn, VerticalPostalCodesBetweenTextLines) {
    const std::vector<PostalSymbol> symbols = EveryPostalCode(200);
    for (int degrees : {90, 270}) {
        SCOPED_TRACE(degrees);
        PageCanvas page(200);
        page.AddTextClutter(6, 60, 880);
        page.AddTextClutter(8, 1470, 2300);
        for (std::size_t i = 0; i < symbols.size(); ++i)
            page.Place(symbols[i].shape, 250 + 300.0 * i, 1175, 1, degrees + (i % 2 ? 1 : -1), 5);
        std::vector<std::string> expected;
        for (const PostalSymbol& s : symbols) expected.push_back(s.text);
        auto found = Texts(ReadPageBarcodes(OneD(sym::kPostnetFamily | sym::kFourStateFamily, dir::kVertical),
                                            page.Finish(1)));
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

}  // namespace
}  // namespace sv::vx::test
