// A small host object for the engine tests: a page with a size, a rotation, a name as its
// default member and a collection of tags, called by name from scripts.
#pragma once

#include "platform/automation/Dispatch.h"

#include <string>
#include <vector>

namespace sv::vbs::test {

// Gives scripts an object to drive, while the C++ side of a test reads and sets the same state
// through public fields. GetTypeInfo supplies the table through which scripts reach members by
// name. The tags are not in that table; scripts see them only through For Each, which takes its
// items from EnumerateItems.
class FakePage : public automation::DispatchObject {
public:
    std::int32_t width = 2480;
    std::int32_t height = 3508;
    std::int32_t rotation = 0;
    std::string name = "page1";
    std::vector<std::string> tags{"a", "b"};
    automation::DispatchPtr source;  // an object property

    const automation::TypeInfo& GetTypeInfo() const override {
        using namespace automation;
        // Built on the first call and shared by all pages, so the lambdas receive the page as an
        // argument and must not capture one. Rotation has a getter only, and assigning to it from
        // a script gives error 450.
        static const TypeInfo info =
            DispatchClass<FakePage>("FakePage", "{0D2C4E6A-1B3F-4A5C-8E7D-9F0A1B2C3D4E}")
                .Field("Width", &FakePage::width)
                .Field("Height", &FakePage::height)
                .Field("Name", &FakePage::name)
                .Property("Rotation", vbtype::kLong, [](FakePage& p) { return p.rotation; })
                .Property(
                    "Source", "FakePage", [](FakePage& p) { return p.source; },
                    [](FakePage& p, const Variant& v) { p.source = v.AsObject(); })
                .Method("Rotate", 1,
                        [](FakePage& p, std::vector<Variant>& a) {
                            std::int32_t angle = CLng(a[0]);
                            // Checked before anything changes, so a refused angle such as 45
                            // leaves the page as it was.
                            if (angle % 90 != 0) RaiseVbError(err::kInvalidCall);
                            p.rotation = (p.rotation + angle) % 360;
                            // A quarter turn swaps the sides and a half turn does not: 90 % 180 is
                            // 90, 180 % 180 is 0.
                            if (angle % 180 != 0) std::swap(p.width, p.height);
                        },
                        vbtype::kVoid)
                .Method("Crop", 2,
                        [](FakePage& p, std::vector<Variant>& a) {
                            // The arguments are amounts to remove, not a new size: Crop(10, 8)
                            // turns 2480 x 3508 into 2470 x 3500.
                            p.width -= CLng(a[0]);
                            p.height -= CLng(a[1]);
                            return p.width * p.height > 0;
                        },
                        vbtype::kBoolean)
                .Method("Measure", 2,
                        [](FakePage& p, std::vector<Variant>& a) {
                            // Answers through its ByRef arguments.
                            a[0] = Variant(p.width);
                            a[1] = Variant(p.height);
                        },
                        vbtype::kVoid)
                .Default("Name")
                .Build();
        return info;
    }

    std::vector<automation::Variant> EnumerateItems() override {
        // The loop gets its own copy of the items, so a later change to tags does not alter the
        // list returned.
        std::vector<automation::Variant> items;
        for (const std::string& t : tags) items.emplace_back(t);
        return items;
    }
};

}  // namespace sv::vbs::test
