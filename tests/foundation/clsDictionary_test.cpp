/*
 * Checks a dictionary that keeps its entries in the order they were added and finds them by key
 * without regard to case. Keys are stored in lower case, and adding a key again drops the old
 * entry and puts the new one at the end. FindIndex counts from 1 and gives -1 for a missing key,
 * while the lists from Keys and Values count from 0, so position p belongs to element p - 1. The
 * tests go from single operations to many re-adds, then to values that refer to objects, and end
 * with the text form.
 */
#include "foundation/clsDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

using sv::clsDictionary;
using sv::clsDictionaryT;

namespace {

using Strings = std::vector<std::string>;

// Starts from a std::string so that the number is appended as text: Key("k", 7) gives "k7". The
// prefix "K" yields the same key in another case.
std::string Key(const char* prefix, int i) {
    std::string key = prefix;
    key += std::to_string(i);
    return key;
}

TEST(clsDictionary, ReAddingMovesTheKeyToTheEndWithTheNewValue) {
    clsDictionaryT<int> d;
    d.Add("b", 1);
    d.Add("a", 2);
    // "B" is the same key as "b": the entry with 1 goes, and 3 is added behind "a".
    d.Add("B", 3);
    EXPECT_EQ(d.Keys(), Strings({"a", "b"}));
    EXPECT_EQ(d.Values(), std::vector<int>({2, 3}));

    clsDictionaryT<int> e;
    e.Add("ABC", 1);
    e.Add("abc", 2);
    EXPECT_EQ(e.Keys(), Strings({"abc"}));
    EXPECT_EQ(e.Find("aBc"), 2);
    // With its only entry replaced, the dictionary counts from 1 again; the dropped entry takes up
    // no position.
    EXPECT_EQ(e.FindIndex("ABC"), 1);
}

TEST(clsDictionary, LooksUpWithoutRegardToCase) {
    clsDictionaryT<std::string> d;
    d.Add("path\\File.TIF", "front");
    // The empty text is a key like the others and takes position 2, which is why the umlaut key is
    // found at Keys()[2].
    d.Add("", "empty key");
    d.Add("\xc3\x84rger.tif", "umlaut");  // "Ärger.tif"
    for (const char* key : {"path\\file.tif", "Path\\File.TIF", "PATH\\FILE.TIF"}) {
        EXPECT_TRUE(d.IsPresent(key)) << key;
        EXPECT_EQ(d.Find(key), "front") << key;
        EXPECT_EQ(d.FindIndex(key), 1) << key;
    }
    EXPECT_EQ(d.Find(""), "empty key");
    // Ä is C3 84 and ä is C3 A4, so the folding has to work on UTF-8 characters; lowering single
    // ASCII letters would miss this key.
    EXPECT_EQ(d.Find("\xc3\xa4rger.TIF"), "umlaut");
    EXPECT_EQ(d.Keys()[2], "\xc3\xa4rger.tif");
}

TEST(clsDictionary, MissingKeysAreNoError) {
    clsDictionaryT<std::string> d;
    d.Add("x", "");
    EXPECT_EQ(d.FindIndex("y"), -1);
    EXPECT_FALSE(d.IsPresent("y"));
    EXPECT_FALSE(d.Find("y").has_value());
    EXPECT_TRUE(d.Find("x").has_value()) << "an empty text is a value, not the empty value";
    d.Delete("y");
    EXPECT_EQ(d.Keys(), Strings({"x"}));
}

// After "b" and "e" are gone, a, c, d, f remain, and "f" moves from position 6 to 4. The new "b"
// goes to the end, not to its old place, and deleting "a" then moves it from 5 to 4.
TEST(clsDictionary, DeleteKeepsOrderAndPositions) {
    clsDictionaryT<int> d;
    for (int i = 0; i < 6; ++i) d.Add(std::string(1, static_cast<char>('a' + i)), i);
    d.Delete("B");
    d.Delete("e");
    EXPECT_EQ(d.FindIndex("f"), 4);
    EXPECT_EQ(d.Keys(), Strings({"a", "c", "d", "f"}));
    EXPECT_EQ(d.Values(), std::vector<int>({0, 2, 3, 5}));
    d.Add("b", 9);
    d.Delete("a");
    EXPECT_EQ(d.Find("b"), 9);
    EXPECT_EQ(d.FindIndex("b"), 4);
    EXPECT_EQ(d.Keys(), Strings({"c", "d", "f", "b"}));
}

// Many re-adds leave gaps; order and lookups must survive their clean-up.
TEST(clsDictionary, ManyReAddsKeepOneEntryPerKeyInOrder) {
    clsDictionaryT<int> d;
    const int n = 500;
    for (int i = 0; i < n; ++i) d.Add(Key("k", i), i);
    for (int i = 0; i < n; i += 2) d.Add(Key("K", i), -i);  // evens move to the end
    const auto& keys = d.Keys();
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(keys.front(), "k1");
    // The 250 odd keys keep their order in elements 0 to 249, ending with k499; the re-added even
    // ones follow from k0 to k498.
    EXPECT_EQ(keys[n / 2 - 1], Key("k", n - 1));
    EXPECT_EQ(keys[n / 2], "k0");
    EXPECT_EQ(keys.back(), Key("k", n - 2));
    for (int i = 0; i < n; ++i) {
        const std::string key = Key("k", i);
        const int pos = d.FindIndex(key);
        // Must stop the test on -1, because pos - 1 is used as an index next.
        ASSERT_GT(pos, 0);
        EXPECT_EQ(d.Keys()[pos - 1], key);
        EXPECT_EQ(d.Values()[pos - 1], i % 2 ? i : -i);
    }
}

TEST(clsDictionary, ObjectValuesAreHeldByReference) {
    // Nodes are handles into this document, so it has to outlive the dictionary that holds them.
    pugi::xml_document doc;
    pugi::xml_node image = doc.append_child("image");
    clsDictionary d;
    d.Add("/in/Page.tif", image);
    auto found = d.Find("/IN/page.TIF");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, image);
    found->append_attribute("path").set_value("x");
    EXPECT_STREQ(image.attribute("path").value(), "x");

    auto shared = std::make_shared<int>(7);
    clsDictionaryT<std::shared_ptr<int>> p;
    p.Add("a", shared);
    EXPECT_EQ(p.Find("A")->get(), shared.get());
    p.Delete("a");
    // The copy that Find returned ended with its statement, so a count of 1 means that the
    // dictionary kept none, not even in a gap left by the deletion.
    EXPECT_EQ(shared.use_count(), 1) << "a removed entry lets go of its object";
}

TEST(clsDictionary, ToStringAndClear) {
    clsDictionaryT<double> never;
    never.Clear();
    EXPECT_TRUE(never.Keys().empty());
    EXPECT_TRUE(never.Values().empty());
    EXPECT_EQ(never.ToString(), "[options.ini]\r\n");

    clsDictionaryT<double> d;
    d.Add("Width", 2.5);
    d.Add("count", 3);
    EXPECT_EQ(d.ToString(), "[options.ini]\r\nwidth=2.5\r\ncount=3\r\n");
    d.Clear();
    EXPECT_EQ(d.ToString(), "[options.ini]\r\n");
    EXPECT_FALSE(d.IsPresent("width"));

    // Numbers are written as VB's CStr writes them.
    const std::pair<double, const char*> numbers[] = {
        {1e20, "1E+20"}, {1.5e-5, "1.5E-05"}, {0.0001, "0.0001"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"}, {-0.1, "-0.1"}, {1.0 / 3, "0.333333333333333"}, {0, "0"},
    };
    // The rows mark the limits: at most 15 significant digits, so 1/3 ends after fifteen 3s, and
    // 123456789012345 is written out while 1E+15, one digit longer, takes an exponent of at least
    // two digits.
    for (const auto& [value, text] : numbers) {
        d.Clear();
        d.Add("n", value);
        EXPECT_EQ(d.ToString(), std::string("[options.ini]\r\nn=") + text + "\r\n") << value;
    }
    clsDictionaryT<float> single;
    // 0.1f widened to double would show as 0.100000001490116 with 15 digits, so a float needs a
    // shorter precision of its own.
    single.Add("f", 0.1f);
    EXPECT_EQ(single.ToString(), "[options.ini]\r\nf=0.1\r\n");

    clsDictionaryT<std::string> s;
    s.Add("Name", "Value");
    EXPECT_EQ(s.ToString(), "[options.ini]\r\nname=Value\r\n");
}

}  // namespace
