// Built-ins for conversion, math, type tests and arrays.
#include "platform/vbscript/Builtins.h"

#include "platform/automation/VbNumber.h"
#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Lexer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace sv::vbs {

using namespace automation;

namespace {


// A numeric argument as the number it stands for (strings read as numbers, Empty as 0).
Variant Numeric(const Variant& v) {
    Variant x = ValueOf(v);
    switch (x.Type()) {
        case VarType::Byte: case VarType::Integer: case VarType::Long: case VarType::Single:
        case VarType::Double: case VarType::Currency:
            return x;
        case VarType::Empty: return Variant(std::int16_t{0});
        // True counts as -1, so Abs(True) is 1 and Hex(True) is FFFF.
        case VarType::Boolean: return Variant(static_cast<std::int16_t>(x.AsBool() ? -1 : 0));
        // Strings and dates end here as Double. Null would reach CDbl too, so callers test for it
        // first.
        default: return Variant(CDbl(x));
    }
}

// Turns an infinity or NaN into a script error: Exp(710) exceeds the range of a double and raises
// overflow.
double Checked(double r) {
    if (!std::isfinite(r)) ThrowRuntimeError(err::kOverflow);
    return r;
}

template <class Fn>
Variant MathFn(const Variant& v, Fn fn) {
    if (ValueOf(v).IsNull()) return Variant::Null();
    return Variant(Checked(fn(CDbl(v))));
}

// Int and Fix: the whole part, keeping the numeric subtype.
template <class Fn>
Variant WholePart(const Variant& v, Fn fn) {
    Variant x = ValueOf(v);
    if (x.IsNull()) return x;
    x = Numeric(x);
    switch (x.Type()) {
        case VarType::Byte: case VarType::Integer: case VarType::Long: return x;
        // The work is done in double and the result returned to the argument's own type, so a
        // Single stays a Single.
        case VarType::Single: return Variant(static_cast<float>(fn(CDbl(x))));
        case VarType::Currency: return Variant(CCur(Variant(fn(CDbl(x)))));
        default: return Variant(fn(CDbl(x)));
    }
}

std::string Radix(const Variant& v, int bits) {
    Variant x = Numeric(v);
    std::uint32_t n;
    // A negative number shows the bits of its subtype: Integer -1 gives FFFF, Long or Double -1
    // gives FFFFFFFF.
    if (x.Type() == VarType::Integer || x.Type() == VarType::Byte) n = static_cast<std::uint16_t>(CInt(x));
    else n = static_cast<std::uint32_t>(CLng(x));
    std::string out;
    const char* digits = "0123456789ABCDEF";
    const std::uint32_t mask = (1u << bits) - 1;
    // The lowest digit comes out first, so each goes in front: Oct(8) yields 0, then 1, hence 10.
    // Testing at the end lets 0 still give one digit.
    do {
        out.insert(out.begin(), digits[n & mask]);
        n >>= bits;
    } while (n);
    return out;
}

const SafeArray& ArrayArg(const Variant& v) {
    if (!v.IsArray()) ThrowRuntimeError(err::kTypeMismatch);
    return v.AsArray();
}

float NextRnd(std::uint32_t& s) {
    // Steps the state in place, modulo 2^24. Wrapping in 32 bits does no harm, as only the low 24
    // bits are kept. From 0 the next state is 0xC39EC3, giving about 0.764.
    s = (s * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    // The state is at most 2^24 - 1, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(s) / 16777216.0f;
}

}  // namespace

void AddConversionBuiltins(std::vector<Builtin>& out) {
    using F = Variant (*)(Engine&, Args&);
    auto add = [&](const char* name, int lo, int hi, F fn) { out.push_back({name, lo, hi, fn, {}}); };
    add("CBool", 1, 1, [](Engine&, Args& a) { return Variant(CBool(a[0])); });
    add("CByte", 1, 1, [](Engine&, Args& a) {
        const Variant v = ValueOf(a[0]);
        // True as a number is -1, which no byte holds; its low byte, 255, is the result.
        if (v.Type() == VarType::Boolean) return Variant(static_cast<std::uint8_t>(v.AsBool() ? 255 : 0));
        return Variant(CByte(v));
    });
    add("CCur", 1, 1, [](Engine&, Args& a) { return Variant(CCur(a[0])); });
    add("CDate", 1, 1, [](Engine&, Args& a) {
        // Text that is no date but a number gives the date of that serial ("1" is 31 Dec 1899).
        const Variant v = ValueOf(a[0]);
        if (v.IsString() && !IsDate(v) && IsNumeric(v)) return Variant::FromDate(CDate(Variant(CDbl(v))));
        return Variant::FromDate(CDate(v));
    });
    add("CDbl", 1, 1, [](Engine&, Args& a) { return Variant(CDbl(a[0])); });
    add("CInt", 1, 1, [](Engine&, Args& a) { return Variant(CInt(a[0])); });
    add("CLng", 1, 1, [](Engine&, Args& a) { return Variant(CLng(a[0])); });
    add("CSng", 1, 1, [](Engine&, Args& a) { return Variant(CSng(a[0])); });
    add("CStr", 1, 1, [](Engine&, Args& a) { return Variant(CStr(a[0])); });
    add("Hex", 1, 1, [](Engine&, Args& a) {
        return ValueOf(a[0]).IsNull() ? Variant::Null() : Variant(Radix(a[0], 4));
    });
    add("Oct", 1, 1, [](Engine&, Args& a) {
        return ValueOf(a[0]).IsNull() ? Variant::Null() : Variant(Radix(a[0], 3));
    });
    // Int goes down and Fix toward zero: for -2.5 they give -3 and -2.
    add("Int", 1, 1, [](Engine&, Args& a) { return WholePart(a[0], [](double x) { return std::floor(x); }); });
    add("Fix", 1, 1, [](Engine&, Args& a) { return WholePart(a[0], [](double x) { return std::trunc(x); }); });
    add("Abs", 1, 1, [](Engine&, Args& a) {
        Variant x = ValueOf(a[0]);
        if (x.IsNull()) return x;
        x = Numeric(x);
        return CDbl(x) < 0 ? Negate(x) : x;
    });
    add("Sgn", 1, 1, [](Engine&, Args& a) {
        Variant x = ValueOf(a[0]);
        // Null is an error here, where Int, Fix, Abs and Round return it.
        if (x.IsNull()) ThrowRuntimeError(err::kInvalidUseOfNull);
        double d = CDbl(Numeric(x));
        return Variant(static_cast<std::int16_t>(d > 0 ? 1 : d < 0 ? -1 : 0));
    });
    add("Round", 1, 2, [](Engine&, Args& a) {
        Variant x = ValueOf(a[0]);
        if (x.IsNull()) return x;
        int places = Given(a, 1) ? CLng(a[1]) : 0;
        // Comes before the Boolean case, so a negative count fails even for a value that would be
        // returned unchanged.
        if (places < 0) ThrowRuntimeError(err::kInvalidCall);
        if (x.Type() == VarType::Boolean) return x;
        x = Numeric(x);
        if (x.Type() == VarType::Integer || x.Type() == VarType::Long || x.Type() == VarType::Byte) return x;
        double scale = std::pow(10.0, places);
        // Halves go to the even neighbour: Round(0.125, 2) scales to 12.5, rounds to 12 and gives
        // 0.12.
        double r = BankersRound(CDbl(x) * scale) / scale;
        if (x.Type() == VarType::Single) return Variant(static_cast<float>(r));
        if (x.Type() == VarType::Currency) return Variant(CCur(Variant(r)));
        return Variant(r);
    });
    add("Sqr", 1, 1, [](Engine&, Args& a) {
        return MathFn(a[0], [](double x) {
            // Without this test the NaN of a negative root would reach Checked and be reported as
            // overflow.
            if (x < 0) ThrowRuntimeError(err::kInvalidCall);
            return std::sqrt(x);
        });
    });
    add("Exp", 1, 1, [](Engine&, Args& a) { return MathFn(a[0], [](double x) { return std::exp(x); }); });
    add("Log", 1, 1, [](Engine&, Args& a) {
        return MathFn(a[0], [](double x) {
            if (x <= 0) ThrowRuntimeError(err::kInvalidCall);
            return std::log(x);
        });
    });
    add("Sin", 1, 1, [](Engine&, Args& a) { return MathFn(a[0], [](double x) { return std::sin(x); }); });
    add("Cos", 1, 1, [](Engine&, Args& a) { return MathFn(a[0], [](double x) { return std::cos(x); }); });
    add("Tan", 1, 1, [](Engine&, Args& a) { return MathFn(a[0], [](double x) { return std::tan(x); }); });
    add("Atn", 1, 1, [](Engine&, Args& a) { return MathFn(a[0], [](double x) { return std::atan(x); }); });
    add("Rnd", 0, 1, [](Engine& e, Args& a) {
        RndState& rnd = e.Rnd();
        if (Given(a, 0)) {
            float n = CSng(a[0]);
            // After a Rnd the seed is the state its number came from, so Rnd(0) repeats that
            // number and does not advance the sequence.
            if (n == 0) return Variant(static_cast<float>(rnd.seed) / 16777216.0f);
            if (n < 0) {
                std::uint32_t bits;
                std::memcpy(&bits, &n, sizeof bits);
                // Restarts the sequence from the argument's own bits, so the same negative
                // argument gives the same number. Adding the top byte keeps the bits the mask
                // would cut off: -1 is 0xBF800000 and gives the seed 0x8000BF.
                rnd.seed = (bits + (bits >> 24)) & 0xFFFFFFu;
            }
        }
        return Variant(NextRnd(rnd.seed));
    });
    add("Randomize", 0, 1, [](Engine& e, Args& a) {
        double seed = Given(a, 0) ? CDbl(a[0]) : static_cast<double>(std::time(nullptr));
        std::uint64_t bits;
        std::memcpy(&bits, &seed, sizeof bits);
        std::uint32_t hi = static_cast<std::uint32_t>(bits >> 32);
        RndState& rnd = e.Rnd();
        // Replaces the upper 16 bits of the seed and keeps its low byte: for Randomize 1, hi is
        // 0x3FF00000 and the seed becomes 0x3FF0 followed by the old byte. The same argument alone
        // therefore does not repeat a sequence.
        rnd.seed = ((hi ^ (hi >> 16)) & 0xFFFFu) << 8 | (rnd.seed & 0xFFu);
        return Variant();
    });
    add("IsArray", 1, 1, [](Engine&, Args& a) { return Variant(a[0].IsArray()); });
    add("IsDate", 1, 1, [](Engine&, Args& a) { return Variant(IsDate(a[0])); });
    // IsEmpty, IsNull and IsObject look at the argument itself, not at an object's default value.
    add("IsEmpty", 1, 1, [](Engine&, Args& a) { return Variant(a[0].IsEmpty()); });
    add("IsNull", 1, 1, [](Engine&, Args& a) { return Variant(a[0].IsNull()); });
    add("IsNumeric", 1, 1, [](Engine&, Args& a) { return Variant(IsNumeric(a[0])); });
    add("IsObject", 1, 1, [](Engine&, Args& a) { return Variant(a[0].IsObject()); });
    add("TypeName", 1, 1, [](Engine&, Args& a) { return Variant(a[0].TypeName()); });
    add("VarType", 1, 1, [](Engine&, Args& a) {
        // An object with a default member reports the type of that value. The null test must
        // precede GetTypeInfo, since an object variable may hold Nothing.
        Variant v = a[0].IsObject() && a[0].AsObject() && !a[0].AsObject()->GetTypeInfo().defaultMember.empty()
                        ? ValueOf(a[0])
                        : a[0];
        return Variant(static_cast<std::int16_t>(v.VarTypeCode()));
    });

    add("Array", 0, 100000, [](Engine&, Args& a) {
        // A gap, as in Array(1, , 2), is an error and not an Empty element.
        for (Variant& v : a)
            if (v.IsMissing()) ThrowRuntimeError(err::kInvalidCall);
        Variant array(SafeArray::FromValues(std::move(a)));
        // The new array is itself part of the value checked, so levels stays 0.
        CheckArrayNesting(array);
        return array;
    });
    add("LBound", 1, 2, [](Engine&, Args& a) {
        // Dimensions count from 1, and the first is taken when none is given.
        return Variant(ArrayArg(a[0]).LBound(Given(a, 1) ? CLng(a[1]) : 1));
    });
    add("UBound", 1, 2, [](Engine&, Args& a) {
        return Variant(ArrayArg(a[0]).UBound(Given(a, 1) ? CLng(a[1]) : 1));
    });
}

}  // namespace sv::vbs
