// VB's operators and comparison over Variants, with VB's result subtypes, promotion on
// overflow, Null propagation and errors.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/automation/Dispatch.h"
#include "foundation/UtilStrings.h"
#include "platform/automation/Variant.h"
#include "platform/automation/VbDate.h"
#include "platform/automation/VbNumber.h"

namespace sv::automation {

namespace {

// Numeric operands ordered by how much they can hold; the result of an operator takes the
// larger rank of its operands.
enum class Rank { Empty, Byte, Integer, Long, Single, Double, Currency, Date };

// One operand made ready for Arith. The integer i carries the exact arithmetic, but it stays 0 for
// Single, Double and Date, so code must look at rank before reading it.
struct Num {
    Rank rank = Rank::Empty;
    std::int64_t i = 0;  // Empty, Byte, Integer (and Boolean), Long; Currency scaled by 10,000
    double d = 0;        // every rank
};

// The operand as a number: its rank from the subtype (Boolean counts as Integer, numeric
// text as Double), its value as CDbl reads it. Callers have handled Null already.
Num ToNum(const Variant& v) {
    Num n;
    n.d = CDbl(v);  // error 13 for text that is no number and for every non-numeric subtype
    switch (v.Type()) {
        case VarType::Empty: n.rank = Rank::Empty; break;
        case VarType::Boolean:
        case VarType::Integer: n.rank = Rank::Integer; break;
        case VarType::Byte: n.rank = Rank::Byte; break;
        case VarType::Long: n.rank = Rank::Long; break;
        case VarType::Single: n.rank = Rank::Single; break;
        case VarType::Currency: n.rank = Rank::Currency; break;
        case VarType::Date: n.rank = Rank::Date; break;
        default: n.rank = Rank::Double; break;
    }
    // Values up to Long are whole and small enough for a double to hold exactly, so this cast
    // loses nothing.
    if (n.rank <= Rank::Long) n.i = static_cast<std::int64_t>(n.d);
    // Currency is taken from its stored integer rather than from d, because a double cannot
    // represent every 64-bit scaled amount.
    if (n.rank == Rank::Currency) n.i = std::get<Currency>(v.storage()).scaled;
    return n;
}

// An integer result in the smallest of Byte, Integer, Long (from rank on) that holds it,
// else Double.
Variant FitInteger(std::int64_t r, Rank rank) {
    // The subtype only moves up from rank: Byte 200 + Byte 100 fails this test and becomes Integer
    // 300, Byte 3 - Byte 5 becomes Integer -2, while a small result of two Longs stays Long.
    if (rank <= Rank::Byte && r >= 0 && r <= 255) return static_cast<std::uint8_t>(r);
    if (rank <= Rank::Integer && r >= -32768 && r <= 32767) return static_cast<std::int16_t>(r);
    if (r >= INT32_MIN && r <= INT32_MAX) return static_cast<std::int32_t>(r);
    // Reached only when the result lies outside Long's range. IntDivide relies on this to
    // recognise an overflow.
    return static_cast<double>(r);
}

// Infinity and NaN both fail the test, so a result too large for a Double raises an error instead
// of being stored.
Variant CheckedDouble(double r) {
    if (!std::isfinite(r)) RaiseVbError(err::kOverflow);
    return r;
}

// A sum or difference of serials can leave the calendar, such as 31 Dec 9999 plus 2. That raises
// overflow; there is no promotion to Double as there is for integers.
Variant CheckedDate(double serial) {
    if (!IsValidDateSerial(serial)) RaiseVbError(err::kOverflow);
    return Variant::FromDate(serial);
}

Variant CheckedCurrency(long double scaled) {
    scaled = BankersRound(static_cast<double>(scaled));
    // The range test must come before the cast, since converting an out-of-range floating value to
    // an integer is undefined. Written as a negation, it rejects NaN too.
    if (!(std::fabs(scaled) < 9.2233720368547758e18L)) RaiseVbError(err::kOverflow);
    return Currency{static_cast<std::int64_t>(scaled)};
}

enum class ArithOp { Add, Subtract, Multiply };

// The cases are tried in a fixed order: dates, then Currency, then whole numbers, then floating
// point. Each later case relies on the earlier ones having returned or lowered the rank.
Variant Arith(ArithOp op, const Num& a, const Num& b) {
    const bool aDate = a.rank == Rank::Date, bDate = b.rank == Rank::Date;
    if ((aDate || bDate) && op != ArithOp::Multiply) {
        // Adding to a Date gives a Date, even for two Dates. Only Date minus Date is a plain
        // number of days; a number minus a Date is a Date again.
        if (op == ArithOp::Add) return CheckedDate(a.d + b.d);
        if (aDate && bDate) return CheckedDouble(a.d - b.d);
        return CheckedDate(a.d - b.d);
    }
    Rank rank = std::max(a.rank, b.rank);
    // Only a multiplication gets here with a Date. Its serial then counts as a Double, and since
    // Date outranks Currency, a Date times a Currency is a Double as well.
    if (rank == Rank::Date) rank = Rank::Double;
    if (rank == Rank::Currency) {
        // The operand that is not Currency is brought to the same scale of 10,000, so both sides
        // can be added or subtracted directly.
        const long double x = a.rank == Rank::Currency ? a.i : a.d * 10000.0L;
        const long double y = b.rank == Rank::Currency ? b.i : b.d * 10000.0L;
        if (op == ArithOp::Add) return CheckedCurrency(x + y);
        if (op == ArithOp::Subtract) return CheckedCurrency(x - y);
        // The product carries the scale twice: 1.5 * 2 is 15000 * 20000 = 300,000,000, and
        // dividing by 10,000 leaves 30000, which stands for 3.
        return CheckedCurrency(x * y / 10000.0L);
    }
    // A Single holds whole numbers exactly only up to 16,777,216, so a Long combined with it needs
    // a Double to keep its digits.
    if (rank == Rank::Single && (a.rank == Rank::Long || b.rank == Rank::Long)) rank = Rank::Double;
    // Two Empty operands give Integer 0, not Byte 0.
    if (rank == Rank::Empty) rank = Rank::Integer;
    if (rank <= Rank::Long) {
        // Both operands lie within Long, so even the largest product, 2^62, fits in 64 bits and
        // cannot wrap before FitInteger checks it.
        const std::int64_t r = op == ArithOp::Add ? a.i + b.i : op == ArithOp::Subtract ? a.i - b.i : a.i * b.i;
        return FitInteger(r, rank);
    }
    const double r = op == ArithOp::Add ? a.d + b.d : op == ArithOp::Subtract ? a.d - b.d : a.d * b.d;
    // A result beyond Single's range falls through and is returned as a Double: 3E38 + 3E38 as
    // Singles gives 6E38.
    if (rank == Rank::Single && std::fabs(r) <= FLT_MAX) return static_cast<float>(r);
    return CheckedDouble(r);
}

// Operands of "\" and Mod: rounded to whole numbers, Long at most.
Num ToWhole(const Variant& v) {
    Num n = ToNum(v);
    // Operands up to Long already have a valid i. For the others i is replaced here, which matters
    // for Currency, whose i was still scaled. The field d keeps the unrounded value, so callers
    // must read i.
    if (n.rank > Rank::Long) {
        const double r = BankersRound(n.d);
        if (!(r >= INT32_MIN && r <= INT32_MAX)) RaiseVbError(err::kOverflow);
        n.rank = Rank::Long;
        n.i = static_cast<std::int64_t>(r);
    }
    return n;
}

// ---- Logic operators work on the bits of Boolean, Byte, Integer or Long.

enum class LKind { Null, Boolean, Byte, Integer, Long };

// An operand as a 32-bit pattern: Boolean True is -1, a Byte is zero-extended, and Integer and
// Long keep their sign. With True as all ones, the bitwise operators also give the right answer
// for Booleans.
struct Logic {
    LKind kind = LKind::Integer;
    std::int32_t bits = 0;
};

Logic ToLogic(const Variant& in) {
    const Variant v = ValueOf(in);
    if (v.IsNull()) return {LKind::Null, 0};
    if (v.IsEmpty()) return {LKind::Integer, 0};
    if (const auto* b = std::get_if<bool>(&v.storage())) return {LKind::Boolean, *b ? -1 : 0};
    // Text that does not read as a number goes through CBool and counts as Boolean. Numeric text
    // continues below and ends up as Long, because ToNum ranks it as Double.
    if (v.IsString() && !ParseVbNumber(v.AsString())) return {LKind::Boolean, CBool(v) ? -1 : 0};
    const Num n = ToWhole(v);
    const LKind k = n.rank == Rank::Byte ? LKind::Byte : n.rank == Rank::Long ? LKind::Long : LKind::Integer;
    return {k, static_cast<std::int32_t>(n.i)};
}

// A Byte's bits are zero-extended, so its "all ones" is 255, while the wider kinds use -1.
std::int32_t AllOnes(LKind k) { return k == LKind::Byte ? 0xFF : -1; }

Variant MakeLogic(LKind k, std::int32_t bits) {
    switch (k) {
        case LKind::Boolean: return bits != 0;
        // Not and Eqv set the bits above the low eight, so they are cut off here: Not 5 is -6 in
        // 32 bits and 250 as a Byte.
        case LKind::Byte: return static_cast<std::uint8_t>(bits & 0xFF);
        // Nothing is lost by narrowing: the inputs were sign- or zero-extended from 16 bits or
        // fewer, and bitwise operators keep the upper bits a plain sign extension.
        case LKind::Integer: return static_cast<std::int16_t>(bits);
        default: return bits;
    }
}

enum class LogicOp { And, Or, Xor, Eqv, Imp };

Variant LogicBinary(LogicOp op, const Variant& va, const Variant& vb) {
    const Logic a = ToLogic(va), b = ToLogic(vb);
    if (a.kind == LKind::Null || b.kind == LKind::Null) {
        // Null is "unknown": the result is known only where the other side decides it.
        if (a.kind == LKind::Null && b.kind == LKind::Null) return Variant::Null();
        // x is the operand that is known. And and Or treat both sides alike, so they need only x;
        // Imp must still ask which side was Null.
        const Logic& x = a.kind == LKind::Null ? b : a;
        switch (op) {
            case LogicOp::And:
                return x.bits == 0 ? MakeLogic(x.kind, 0) : Variant::Null();
            case LogicOp::Or:
                return x.bits == AllOnes(x.kind) ? MakeLogic(x.kind, x.bits) : Variant::Null();
            case LogicOp::Imp:
                // Null Imp b is known only if b is all ones, and a Imp Null only if a is 0. So
                // False Imp Null is True, but True Imp Null is Null.
                if (a.kind == LKind::Null) return b.bits == AllOnes(b.kind) ? MakeLogic(b.kind, b.bits) : Variant::Null();
                return a.bits == 0 ? MakeLogic(a.kind, AllOnes(a.kind)) : Variant::Null();
            default: return Variant::Null();
        }
    }
    // A Boolean mixed with a number counts as Integer, so True And a Byte 5 gives Integer 5. The
    // maximum depends on the order in which LKind declares its kinds.
    LKind kind = std::max(a.kind == LKind::Boolean ? LKind::Integer : a.kind,
                          b.kind == LKind::Boolean ? LKind::Integer : b.kind);
    if (a.kind == LKind::Boolean && b.kind == LKind::Boolean) kind = LKind::Boolean;
    else if (a.kind == LKind::Byte && b.kind == LKind::Byte) kind = LKind::Byte;
    std::int32_t r = 0;
    switch (op) {
        case LogicOp::And: r = a.bits & b.bits; break;
        case LogicOp::Or: r = a.bits | b.bits; break;
        case LogicOp::Xor: r = a.bits ^ b.bits; break;
        case LogicOp::Eqv: r = ~(a.bits ^ b.bits); break;
        case LogicOp::Imp: r = ~a.bits | b.bits; break;
    }
    return MakeLogic(kind, r);
}

// ---- Comparison helpers

int Sign(double x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

int CompareText(const std::string& a, const std::string& b, CompareMode mode) {
    if (mode == CompareMode::Binary) return Sign(static_cast<double>(a.compare(b)));
    return CompareNoCaseAscii(a, b);
}

// f applied to the values of both operands; Null when either of them is Null.
template <class F>
Variant UnlessNull(const Variant& a, const Variant& b, F f) {
    // Both operands are read before either is tested, so an error raised while reading b appears
    // even if a is Null.
    const Variant x = ValueOf(a), y = ValueOf(b);
    if (x.IsNull() || y.IsNull()) return Variant::Null();
    return f(x, y);
}

Variant ArithOf(ArithOp op, const Variant& a, const Variant& b) {
    return UnlessNull(a, b, [op](const Variant& x, const Variant& y) { return Arith(op, ToNum(x), ToNum(y)); });
}

// "\" and Mod: f over the whole operands, the result in the larger of their ranks.
template <class F>
Variant WholeArith(const Variant& a, const Variant& b, F f) {
    return UnlessNull(a, b, [f](const Variant& x, const Variant& y) {
        const Num n = ToWhole(x), d = ToWhole(y);
        if (d.i == 0) RaiseVbError(err::kDivisionByZero);
        return FitInteger(f(n.i, d.i), std::max({n.rank, d.rank, Rank::Byte}));
    });
}

}  // namespace

// ---- Arithmetic

Variant Add(const Variant& a, const Variant& b) {
    return UnlessNull(a, b, [](const Variant& x, const Variant& y) {
        // Text joins only with text or Empty. With a number on the other side it is converted
        // instead, so "3" + 4 is the Double 7, and text that is no number raises a type mismatch.
        if ((x.IsString() && (y.IsString() || y.IsEmpty())) || (y.IsString() && x.IsEmpty())) return Concat(x, y);
        return Arith(ArithOp::Add, ToNum(x), ToNum(y));
    });
}

Variant Subtract(const Variant& a, const Variant& b) { return ArithOf(ArithOp::Subtract, a, b); }
Variant Multiply(const Variant& a, const Variant& b) { return ArithOf(ArithOp::Multiply, a, b); }

Variant Concat(const Variant& a, const Variant& b) {
    const Variant x = ValueOf(a), y = ValueOf(b);
    // Unlike the arithmetic operators, a single Null counts as empty text here; only two Nulls
    // give Null.
    if (x.IsNull() && y.IsNull()) return Variant::Null();
    return (x.IsNull() ? std::string() : CStr(x)) + (y.IsNull() ? std::string() : CStr(y));
}

Variant Divide(const Variant& a, const Variant& b) {
    return UnlessNull(a, b, [](const Variant& x, const Variant& y) {
        const double n = ToNum(x).d, d = ToNum(y).d;
        // The check comes before the division. Zero by zero is reported as an overflow, any other
        // number by zero as a division by zero. An Empty divisor counts as 0.
        if (d == 0) RaiseVbError(n == 0 ? err::kOverflow : err::kDivisionByZero);
        return CheckedDouble(n / d);
    });
}

Variant IntDivide(const Variant& a, const Variant& b) {
    const Variant r = WholeArith(a, b, [](std::int64_t n, std::int64_t d) { return n / d; });
    if (r.Type() == VarType::Double) RaiseVbError(err::kOverflow);  // Long's lowest \ -1
    return r;
}

Variant Mod(const Variant& a, const Variant& b) {
    // The remainder takes the sign of the left operand: -7 Mod 2 is -1. Working in 64 bits also
    // keeps Long's lowest Mod -1 defined, with the result 0.
    return WholeArith(a, b, [](std::int64_t n, std::int64_t d) { return n % d; });
}

Variant Power(const Variant& a, const Variant& b) {
    return UnlessNull(a, b, [](const Variant& x, const Variant& y) {
        const double base = ToNum(x).d, exponent = ToNum(y).d;
        // A fractional power of a negative number and a negative power of 0 would come out of pow
        // as NaN or infinity, and CheckedDouble would report them as overflow. They are caught
        // first to raise the invalid call error.
        if ((base < 0 && exponent != std::trunc(exponent)) || (base == 0 && exponent < 0))
            RaiseVbError(err::kInvalidCall);
        return CheckedDouble(std::pow(base, exponent));
    });
}

Variant Negate(const Variant& a) {
    const Variant x = ValueOf(a);
    if (x.IsNull()) return Variant::Null();
    const Num n = ToNum(x);
    switch (n.rank) {
        case Rank::Empty:
        case Rank::Byte:
        // The result starts at Integer, so negating a Byte never gives a Byte. Integer -32768
        // becomes Long 32768, and Long's lowest value becomes a Double in the next case.
        case Rank::Integer: return FitInteger(-n.i, Rank::Integer);
        case Rank::Long: return FitInteger(-n.i, Rank::Long);
        case Rank::Single: return -static_cast<float>(n.d);
        case Rank::Currency: return CheckedCurrency(-static_cast<long double>(n.i));
        case Rank::Date: return CheckedDate(-n.d);
        default: return -n.d;
    }
}

// ---- Logic

Variant Not(const Variant& a) {
    const Logic x = ToLogic(a);
    if (x.kind == LKind::Null) return Variant::Null();
    return MakeLogic(x.kind, ~x.bits);
}

Variant And(const Variant& a, const Variant& b) { return LogicBinary(LogicOp::And, a, b); }
Variant Or(const Variant& a, const Variant& b) { return LogicBinary(LogicOp::Or, a, b); }
Variant Xor(const Variant& a, const Variant& b) { return LogicBinary(LogicOp::Xor, a, b); }
Variant Eqv(const Variant& a, const Variant& b) { return LogicBinary(LogicOp::Eqv, a, b); }
Variant Imp(const Variant& a, const Variant& b) { return LogicBinary(LogicOp::Imp, a, b); }

// ---- Comparison

Ordering Compare(const Variant& a, const Variant& b, CompareMode mode, bool numericStrings) {
    const Variant x = ValueOf(a), y = ValueOf(b);
    if (x.IsNull() || y.IsNull()) return Ordering::Null;
    // Null was handled first, so comparing an array with Null gives Null rather than this error.
    if (x.IsArray() || y.IsArray() || x.Type() == VarType::Error || y.Type() == VarType::Error)
        RaiseVbError(err::kTypeMismatch);
    const bool xs = x.IsString(), ys = y.IsString();
    int r = 0;
    if (xs && ys) {
        r = CompareText(x.AsString(), y.AsString(), mode);
    } else if (xs || ys) {
        const Variant& s = xs ? x : y;
        const Variant& other = xs ? y : x;
        // Empty acts as the empty string against text, so an Empty equals "".
        if (other.IsEmpty()) {
            r = CompareText(s.AsString(), "", mode);
        } else if (numericStrings) {
            r = Sign(ToNum(s).d - ToNum(other).d);
        } else {
            r = 1;  // a string is greater than any number
        }
        // r was worked out as text against the other operand, so it is turned round when the text
        // is on the right: 5 against "3" without numericStrings gives -1.
        if (!xs) r = -r;
    } else {
        const Num p = ToNum(x), q = ToNum(y);
        // Two Currency values are compared by their scaled integers, because large amounts that
        // differ by 0.0001 can become equal as doubles.
        if (p.rank == Rank::Currency && q.rank == Rank::Currency) {
            r = p.i < q.i ? -1 : p.i > q.i ? 1 : 0;
        } else if ((p.rank == Rank::Single && q.rank == Rank::Double) ||
                   (p.rank == Rank::Double && q.rank == Rank::Single)) {
            // A Single and a Double compare at the Single's precision.
            const float ps = static_cast<float>(p.d), qs = static_cast<float>(q.d);
            // The Single 0.1 and the Double 0.1 differ as doubles but are equal here.
            r = ps < qs ? -1 : ps > qs ? 1 : 0;
        } else {
            r = p.d < q.d ? -1 : p.d > q.d ? 1 : 0;
        }
    }
    return static_cast<Ordering>(r);
}

Variant CompareValues(CompareOp op, const Variant& a, const Variant& b, CompareMode mode, bool numericStrings) {
    const Ordering o = Compare(a, b, mode, numericStrings);
    // Null wins over each operator, so even "not equal" with a Null operand gives Null and not
    // True.
    if (o == Ordering::Null) return Variant::Null();
    const int r = static_cast<int>(o);
    switch (op) {
        case CompareOp::Eq: return r == 0;
        case CompareOp::Ne: return r != 0;
        case CompareOp::Lt: return r < 0;
        case CompareOp::Le: return r <= 0;
        case CompareOp::Gt: return r > 0;
        default: return r >= 0;
    }
}

}  // namespace sv::automation
