/*
 * Reaches the members of the sample objects by name, as a script would, and checks the returned
 * Variants, the C++ fields behind them and the VB error numbers raised. Calls go from the free
 * functions through the object's TypeInfo to the field, getter, setter or method registered there.
 * Most tests keep a shared_ptr to the sample as well as the Variant, so they can see or set its
 * state without going through dispatch.
 */
#include "platform/automation/Dispatch.h"

#include <gtest/gtest.h>

#include "AutomationTestUtil.h"
#include "SampleObjects.h"

namespace sv::automation {
namespace {

using testing::LooseObject;
using testing::SampleImage;
using testing::SampleReader;

TEST(Dispatch, PropertiesByNameInAnyLetterCase) {
    auto reader = std::make_shared<SampleReader>();
    const Variant obj(reader);
    // The half goes to the even neighbour, so "12.5" is stored as 12 and not 13.
    SetProperty(obj, "THRESHOLD", Variant("12.5"));  // converted as CLng does
    EXPECT_EQ(reader->threshold, 12);
    EXPECT_EQ(GetProperty(obj, "threshold"), Variant(12));
    // The value takes the type of the field it is stored in: 42 becomes the text "42", and 0
    // becomes False for the Boolean below.
    SetProperty(obj, "name", Variant(42));
    EXPECT_EQ(GetProperty(obj, "NaMe"), Variant("42"));
    SetProperty(obj, "enabled", Variant(0));
    EXPECT_EQ(GetProperty(obj, "Enabled"), Variant(false));
    EXPECT_EQ(GetProperty(obj, "ratio"), Variant(0.5));
    EXPECT_EQ(obj.TypeName(), "SampleReader");
}

TEST(Dispatch, MethodsOptionalAndByRefArguments) {
    auto reader = std::make_shared<SampleReader>();
    const Variant obj(reader);
    reader->threshold = 10;
    // Scan multiplies the threshold by its first argument and adds the second when given: 10 * 3 =
    // 30, and 10 * 3 + 4 = 34.
    EXPECT_EQ(CallMethod(obj, "scan", 3), Variant(30));
    EXPECT_EQ(CallMethod(obj, "SCAN", 3, 4), Variant(34));
    // A property read and a method call serve each other, as in scripts.
    EXPECT_EQ(CallMethod(obj, "Threshold"), Variant(10));
    // Item takes an argument but is registered as a property read, so it is invoked with that
    // kind: the first 3 characters of "reader" are "rea".
    std::vector<Variant> args{Variant(3)};
    EXPECT_EQ(RequireObject(obj).Invoke("item", InvokeKind::PropertyGet, args), Variant("rea"));

    // Swap writes the name into its argument, so the arguments are passed as a vector the test can
    // read afterwards. The call itself gives Empty.
    std::vector<Variant> byRef{Variant()};
    EXPECT_TRUE(CallMethodArgs(obj, "swap", byRef).IsEmpty());
    EXPECT_EQ(byRef[0], Variant("reader"));
}

TEST(Dispatch, ObjectPropertiesAreSetByReference) {
    auto reader = std::make_shared<SampleReader>();
    auto image = std::make_shared<SampleImage>();
    SetPropertyRef(Variant(reader), "image", Variant(image));
    EXPECT_EQ(reader->image, image);
    const Variant got = GetProperty(Variant(reader), "Image");
    EXPECT_EQ(got.TypeName(), "SampleImage");
    EXPECT_EQ(GetProperty(got, "width"), Variant(100));
    // A reader is an object, but not a SampleImage, so the setter's cast fails and the type
    // mismatch is raised.
    EXPECT_EQ(ErrorNumberOf([&] { SetPropertyRef(Variant(reader), "Image", Variant(reader)); }),
              err::kTypeMismatch);
}

TEST(Dispatch, DefaultMemberStandsForTheObject) {
    auto reader = std::make_shared<SampleReader>();
    const Variant obj(reader);
    EXPECT_EQ(CStr(obj), "reader");
    EXPECT_EQ(Concat(obj, Variant("!")), Variant("reader!"));
    // The default member is read anew at each use: with the name "7" the sum is 8, a Double
    // because numeric text adds as Double.
    reader->name = "7";
    EXPECT_EQ(Add(obj, Variant(1)), Variant(8.0));
    EXPECT_EQ(Compare(obj, Variant("7")), Ordering::Equal);
    const Variant loose(std::make_shared<LooseObject>());
    EXPECT_EQ(ErrorNumberOf([&] { (void)CStr(loose); }), err::kNoSuchMember);
}

TEST(Dispatch, VbErrors) {
    const Variant obj(std::make_shared<SampleReader>());
    struct Case {
        const char* what;
        std::function<void()> call;
        std::int32_t error;
    };
    // Scan accepts one or two arguments, so none and three both fail. Count exists but has no
    // setter, which gives the argument count error and not the unknown member error. Nothing and a
    // plain number also raise different errors.
    const Case cases[] = {
        {"unknown member", [&] { (void)GetProperty(obj, "Colour"); }, err::kNoSuchMember},
        {"unknown method", [&] { (void)CallMethod(obj, "Colour", 1); }, err::kNoSuchMember},
        {"too few arguments", [&] { (void)CallMethod(obj, "Scan"); }, err::kWrongArgCount},
        {"too many arguments", [&] { (void)CallMethod(obj, "Scan", 1, 2, 3); }, err::kWrongArgCount},
        {"arguments to a plain property", [&] { (void)CallMethod(obj, "Threshold", 1); }, err::kWrongArgCount},
        {"assigning a read-only property", [&] { SetProperty(obj, "Count", Variant(1)); }, err::kWrongArgCount},
        {"wrong type", [&] { SetProperty(obj, "Threshold", Variant("abc")); }, err::kTypeMismatch},
        {"Nothing", [&] { (void)GetProperty(Variant::Nothing(), "Name"); }, err::kObjectNotSet},
        {"no object", [&] { (void)GetProperty(Variant(5), "Name"); }, err::kObjectRequired},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorNumberOf(c.call), c.error) << c.what;
}

TEST(Dispatch, TypeInformationInDeclarationOrder) {
    // The reference stays valid after the temporary reader is gone, because GetTypeInfo returns a
    // static object. This call also makes sure the class has been built before the library is
    // searched below.
    const TypeInfo& info = SampleReader().GetTypeInfo();
    EXPECT_EQ(info.name, "SampleReader");
    EXPECT_EQ(info.guid, "{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
    ASSERT_GE(info.members.size(), 4u);
    EXPECT_EQ(info.members[0].name, "Type");
    EXPECT_EQ(info.members[0].kind, InvokeKind::PropertyGet);
    EXPECT_EQ(info.members[0].returnType, "smpBarcodeType");
    EXPECT_FALSE(info.members[0].returnsObject);
    // A writable field takes two entries, the read and then the assignment, whose one parameter is
    // the new value. That puts Threshold at index 2.
    EXPECT_EQ(info.members[1].kind, InvokeKind::PropertyLet);
    EXPECT_EQ(info.members[1].paramCount, 1);
    EXPECT_EQ(info.members[2].name, "Threshold");
    EXPECT_EQ(info.members[2].returnType, "Long");

    // Asking for a Let finds the Set entry, since Image holds an object and is assigned by
    // reference.
    const MemberInfo* image = info.Find("image", InvokeKind::PropertyLet);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, InvokeKind::PropertySet);
    EXPECT_TRUE(info.Find("IMAGE", InvokeKind::PropertyGet)->returnsObject);

    bool registered = false;
    for (const TypeLibType& t : info.typeLib->Types())
        if (t.name == "SampleReader") registered = t.kind == TypeKind::Dispatch;
    EXPECT_TRUE(registered);
}

}  // namespace
}  // namespace sv::automation
