// VB's conversion functions over Variants: CStr, CLng, CDbl, CBool, CDate and the others.
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"
#include "platform/automation/VbDate.h"
#include "platform/automation/VbNumber.h"

namespace sv::automation {

namespace {

// Turns a Variant of any subtype into one requested type. Most conversions first call ValueOf,
// which replaces an object by its default member's value, and then choose by the stored subtype.
// The numeric ones meet in NumberOf, which yields a Double; the integer conversions and CCur round
// that with BankersRound and check the range before casting. IsNumeric and IsDate run the same
// reading but answer False where it throws a standard exception.
constexpr double kCurrencyScale = 10000.0;

std::string CurrencyText(Currency c) {
    const bool negative = c.scaled < 0;
    // Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart does
    // not fit in a signed one.
    const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(c.scaled) : static_cast<std::uint64_t>(c.scaled);
    std::string text = negative ? "-" : "";
    text += std::to_string(a / 10000);
    if (const std::uint64_t frac = a % 10000; frac != 0) {
        // Adding 10000 and dropping the first digit keeps leading zeros: a fraction of 500 becomes
        // 10500, then 0500, then 05. The trimming loop stops because a nonzero fraction has a
        // nonzero digit.
        std::string digits = std::to_string(frac + 10000).substr(1);
        while (digits.back() == '0') digits.pop_back();
        text += CurrentRegionalSettings().decimal + digits;
    }
    return text;
}

bool EqualsWord(const std::string& s, const char* word) {
    return EqualsNoCase(TrimBlanks(s), word);
}

// The number a value stands for, as CDbl reads it.
double NumberOf(const Variant& in) {
    const Variant v = ValueOf(in);
    return std::visit(
        [](const auto& x) -> double {
            using T = std::decay_t<decltype(x)>;
            // Empty counts as 0 and True as -1. The bool branch must precede the arithmetic one,
            // which would otherwise take it and give 1. Error values and arrays fall through to
            // error 13.
            if constexpr (std::is_same_v<T, std::monostate>) return 0.0;
            else if constexpr (std::is_same_v<T, Variant::NullTag>) RaiseVbError(err::kInvalidUseOfNull);
            else if constexpr (std::is_same_v<T, bool>) return x ? -1.0 : 0.0;
            else if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(x);
            else if constexpr (std::is_same_v<T, Currency>) return static_cast<double>(x.scaled) / kCurrencyScale;
            else if constexpr (std::is_same_v<T, Variant::DateTag>) return x.serial;
            else if constexpr (std::is_same_v<T, std::string>) {
                if (const auto n = ParseVbNumber(x)) return *n;
                RaiseVbError(err::kTypeMismatch);
            } else RaiseVbError(err::kTypeMismatch);
        },
        v.storage());
}

template <class I>
I RoundedInteger(const Variant& v) {
    // A Long needs no rounding, only a check against the narrower range.
    if (const auto* l = std::get_if<std::int32_t>(&v.storage())) {
        if (*l < std::numeric_limits<I>::min() || *l > std::numeric_limits<I>::max()) RaiseVbError(err::kOverflow);
        return static_cast<I>(*l);
    }
    // Rounding comes before the range check, so for an Integer 32767.4 is accepted as 32767 and
    // 32767.5 rounds to 32768 and raises error 6. The negated condition also rejects NaN, for
    // which every comparison is false.
    const double r = BankersRound(NumberOf(v));
    if (!(r >= static_cast<double>(std::numeric_limits<I>::min()) &&
          r <= static_cast<double>(std::numeric_limits<I>::max())))
        RaiseVbError(err::kOverflow);
    return static_cast<I>(r);
}

}  // namespace

double BankersRound(double x) {
    if (!std::isfinite(x)) return x;
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5) return f + 1.0;
    if (diff < 0.5) return f;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3,
    // which is odd, so it gives -2.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

Variant ValueOf(const Variant& v) {
    Variant cur = v;
    // A default member may itself answer an object; follow a few steps as VB does.
    for (int depth = 0; cur.IsObject(); ++depth) {
        // Bounds the chain, so an object whose default member answers itself ends in error 13
        // instead of looping forever.
        if (depth > 16) RaiseVbError(err::kTypeMismatch);
        const DispatchPtr& o = cur.AsObject();
        if (!o) RaiseVbError(err::kObjectNotSet);
        std::vector<Variant> noArgs;
        // o refers into cur, so cur must keep its value until the call has returned; only then is
        // it replaced.
        Variant next = o->Invoke("", InvokeKind::PropertyGet, noArgs);
        cur = std::move(next);
    }
    return cur;
}

std::string CStr(const Variant& in) {
    const Variant v = ValueOf(in);
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return "";
            else if constexpr (std::is_same_v<T, Variant::NullTag>) RaiseVbError(err::kInvalidUseOfNull);
            else if constexpr (std::is_same_v<T, bool>) return x ? "True" : "False";
            else if constexpr (std::is_integral_v<T>) return std::to_string(x);
            else if constexpr (std::is_same_v<T, float>) return FormatVbNumber(x, 7);
            else if constexpr (std::is_same_v<T, double>) return FormatVbNumber(x, 15);
            else if constexpr (std::is_same_v<T, Currency>) return CurrencyText(x);
            else if constexpr (std::is_same_v<T, Variant::DateTag>) return FormatGeneralDate(x.serial);
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, Variant::ErrorTag>) return "Error " + std::to_string(x.code);
            else RaiseVbError(err::kTypeMismatch);
        },
        v.storage());
}

std::int16_t CInt(const Variant& v) { return RoundedInteger<std::int16_t>(v); }
std::int32_t CLng(const Variant& v) { return RoundedInteger<std::int32_t>(v); }
std::uint8_t CByte(const Variant& v) { return RoundedInteger<std::uint8_t>(v); }

double CDbl(const Variant& v) { return NumberOf(v); }

float CSng(const Variant& v) {
    const double d = NumberOf(v);
    // Checked before narrowing, because a Double outside the Single range cannot be converted with
    // a defined result.
    if (std::fabs(d) > FLT_MAX) RaiseVbError(err::kOverflow);
    return static_cast<float>(d);
}

Currency CCur(const Variant& v) {
    // Returned directly because a Double cannot hold every 64-bit scaled amount exactly.
    if (const auto* c = std::get_if<Currency>(&v.storage())) return *c;
    const double scaled = BankersRound(NumberOf(v) * kCurrencyScale);
    // The limit is 2^63 as a Double, one more than the largest 64-bit value, so the comparison is
    // strict. NaN fails it too.
    if (!(std::fabs(scaled) < 9.2233720368547758e18)) RaiseVbError(err::kOverflow);
    return Currency{static_cast<std::int64_t>(scaled)};
}

bool CBool(const Variant& in) {
    const Variant v = ValueOf(in);
    if (const auto* b = std::get_if<bool>(&v.storage())) return *b;
    if (v.IsString()) {
        // The Boolean texts, and those Write# stores ("#TRUE#").
        if (EqualsWord(v.AsString(), "True") || EqualsWord(v.AsString(), "#True#")) return true;
        if (EqualsWord(v.AsString(), "False") || EqualsWord(v.AsString(), "#False#")) return false;
    }
    // Other text must read as a number: "0" gives False, and text that is no number raises error
    // 13.
    return NumberOf(v) != 0.0;
}

double CDate(const Variant& in) {
    const Variant v = ValueOf(in);
    // A Date is returned without the range check that plain numbers get below.
    if (v.Type() == VarType::Date) return v.AsDate();
    if (v.IsString()) {
        // Text is read only as a date; there is no second attempt to read it as a number.
        if (const auto d = ParseDate(v.AsString())) return *d;
        RaiseVbError(err::kTypeMismatch);
    }
    const double serial = NumberOf(v);
    if (!IsValidDateSerial(serial)) RaiseVbError(err::kOverflow);
    return serial;
}

bool IsNumeric(const Variant& in) {
    try {
        const Variant v = ValueOf(in);
        switch (v.Type()) {
            case VarType::Empty:
            case VarType::Boolean: return true;
            case VarType::String: return ParseVbNumber(v.AsString()).has_value();
            // Dates and Null give False here, although CDbl accepts a Date.
            default: return v.IsNumber();
        }
    } catch (const std::exception&) {
        return false;
    }
}

bool IsDate(const Variant& in) {
    try {
        const Variant v = ValueOf(in);
        if (v.Type() == VarType::Date) return true;
        // Numbers are not dates here, even though CDate would take them as serials.
        return v.IsString() && ParseDate(v.AsString()).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace sv::automation
