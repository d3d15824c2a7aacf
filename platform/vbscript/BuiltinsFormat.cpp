// FormatNumber, FormatCurrency and FormatPercent: a number rounded to a count of decimals
// (halves away from zero, on the 15 significant digits VB keeps of a Double), with the
// regional decimal sign, digit grouping, leading zero and negative form, each of which the
// optional tristate arguments can set (-1 on, 0 off, -2 the regional setting).
#include "platform/vbscript/Builtins.h"

#include "platform/automation/VbDate.h"
#include "platform/vbscript/Engine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sv::vbs {

using namespace automation;

namespace {

constexpr int kSignificant = 15;
constexpr int kMaxDecimals = 255;


// The whole and fraction digits of |x| rounded to `places` decimals.
struct RoundedDigits {
    std::string whole = "0";
    std::string fraction;
    bool IsZero() const { return whole == "0" && fraction.find_first_not_of('0') == std::string::npos; }
};

RoundedDigits Round(double x, int places) {
    RoundedDigits out;
    out.fraction.assign(static_cast<std::size_t>(places), '0');
    if (x == 0) return out;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, kSignificant - 1);
    const std::string text(buf, r.ptr);  // "d.ddddddddddddddde+xx"
    const std::size_t e = text.find('e');
    const std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int wholeCount = std::atoi(text.c_str() + e + 1) + 1;  // digits before the point

    std::string whole, fraction;
    if (wholeCount <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-wholeCount), '0') + digits;
    } else if (wholeCount >= kSignificant) {
        whole = digits + std::string(static_cast<std::size_t>(wholeCount - kSignificant), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(wholeCount));
        fraction = digits.substr(static_cast<std::size_t>(wholeCount));
    }
    const bool roundUp = fraction.size() > static_cast<std::size_t>(places) && fraction[places] >= '5';
    fraction.resize(static_cast<std::size_t>(places), '0');
    if (roundUp) {
        std::string all = whole + fraction;
        std::size_t i = all.size();
        while (i > 0 && all[i - 1] == '9') all[--i] = '0';
        if (i == 0) all.insert(0, 1, '1'), whole.insert(0, 1, '0');
        else ++all[i - 1];
        whole = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(whole.size());
    }
    out.whole = whole.substr(std::min(whole.find_first_not_of('0'), whole.size() - 1));
    out.fraction = fraction;
    return out;
}

// The tristate arguments: -2 (or left out) takes the regional setting, 0 is off, any other on.
bool Tristate(const Args& a, std::size_t i, bool regional) {
    if (!Given(a, i)) return regional;
    const std::int32_t v = CLng(a[i]);
    return v == -2 ? regional : v != 0;
}

struct Style {
    int places;
    bool leadingZero, parens, group;
    char decimal, groupSeparator;
};

Style ReadStyle(const Args& a, int regionalPlaces, bool regionalParens, char decimal, char groupSeparator) {
    Style s{};
    s.places = Given(a, 1) ? CLng(a[1]) : -1;
    if (s.places < -1 || s.places > kMaxDecimals) ThrowRuntimeError(err::kInvalidCall);
    if (s.places == -1) s.places = regionalPlaces;
    s.leadingZero = Tristate(a, 2, true);
    s.parens = Tristate(a, 3, regionalParens);
    s.group = Tristate(a, 4, groupSeparator != 0) && groupSeparator != 0;
    s.decimal = decimal;
    s.groupSeparator = groupSeparator;
    return s;
}

// The digits without a sign: "1,234.50", ".5".
std::string Amount(const RoundedDigits& d, const Style& s) {
    std::string whole = d.whole;
    if (s.group)
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<std::size_t>(i), 1, s.groupSeparator);
    if (!s.leadingZero && whole == "0" && !d.fraction.empty()) whole.clear();
    return d.fraction.empty() ? whole : whole + s.decimal + d.fraction;
}

double Value(const Args& a) {
    if (ValueOf(a[0]).IsNull()) ThrowRuntimeError(err::kTypeMismatch);
    return CDbl(a[0]);
}

// `body` is the amount with its symbols; a negative value gets a minus sign or parentheses.
std::string Signed(const std::string& body, bool negative, bool parens) {
    if (!negative) return body;
    return parens ? "(" + body + ")" : "-" + body;
}

Variant FormatNumberOrPercent(const Args& a, double scale, const char* suffix) {
    const RegionalSettings rs = CurrentRegionalSettings();
    const double x = Value(a) * scale;
    if (!std::isfinite(x)) ThrowRuntimeError(err::kOverflow);
    const Style s = ReadStyle(a, 2, false, rs.decimal, rs.group);
    const RoundedDigits d = Round(x, s.places);
    return Variant(Signed(Amount(d, s) + suffix, x < 0 && !d.IsZero(), s.parens));
}

Variant FormatCurrencyImpl(const Args& a) {
    const CurrencySettings cs = CurrentCurrencySettings();
    const double x = Value(a);
    const Style s = ReadStyle(a, cs.digits, cs.negativeInParens, cs.decimal, cs.group);
    const RoundedDigits d = Round(x, s.places);
    const std::string space = cs.spaced ? " " : "";
    const std::string amount = Amount(d, s);
    const std::string body = cs.symbolFirst ? cs.symbol + space + amount : amount + space + cs.symbol;
    return Variant(Signed(body, x < 0 && !d.IsZero(), s.parens));
}

}  // namespace

void AddFormatBuiltins(std::vector<Builtin>& out) {
    using F = Variant (*)(Engine&, Args&);
    auto add = [&](const char* name, int lo, int hi, F fn) { out.push_back({name, lo, hi, fn, {}}); };
    add("FormatNumber", 1, 5, [](Engine&, Args& a) { return FormatNumberOrPercent(a, 1, ""); });
    add("FormatPercent", 1, 5, [](Engine&, Args& a) { return FormatNumberOrPercent(a, 100, "%"); });
    add("FormatCurrency", 1, 5, [](Engine&, Args& a) { return FormatCurrencyImpl(a); });
}

}  // namespace sv::vbs
