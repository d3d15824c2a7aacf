// The automation value: a Visual Basic Variant with its subtypes (Empty, Null, numbers,
// Date, String, Object, Error, arrays), VB's conversions, comparisons and operators.
// Scripts, dispatch objects and the automation server all pass values as Variants.
#pragma once

#include "foundation/SvError.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sv::automation {

class DispatchObject;
using DispatchPtr = std::shared_ptr<DispatchObject>;

class Variant;
class SafeArray;
using ArrayPtr = std::shared_ptr<SafeArray>;

// VarType codes, as VB's vbEmpty ... vbArray.
enum class VarType : std::int32_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    Byte = 17,
    Array = 8192,
};

// Throws sv::SvError(number, "", ErrorDescription(number)): VB's run-time errors (err::k...)
// raised by this layer have an empty source, which callers fill in.
[[noreturn]] void RaiseVbError(std::int32_t number);

// Currency: a fixed-point number with four decimals, stored scaled by 10,000.
struct Currency {
    std::int64_t scaled = 0;
    friend bool operator==(const Currency&, const Currency&) = default;
};

// One value of any VB subtype. Copying a Variant copies its value as VB assignment does:
// strings and arrays behave as values (arrays are shared until written: see ArrayForWrite),
// objects are shared references.
class Variant {
public:
    Variant() = default;  // Empty
    template <class T>
        requires std::same_as<T, bool>
    Variant(T b) : v_(b) {}
    Variant(std::uint8_t b) : v_(b) {}
    Variant(std::int16_t i) : v_(i) {}
    Variant(std::int32_t l) : v_(l) {}
    // Other integer types: Long when the value fits, else Double.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, std::uint8_t> && !std::same_as<T, std::int16_t> &&
                 !std::same_as<T, std::int32_t>)
    Variant(T n) : v_(FromWide(static_cast<long double>(n))) {}
    Variant(float f) : v_(f) {}
    Variant(double d) : v_(d) {}
    Variant(Currency c) : v_(c) {}
    Variant(const char* s) : v_(std::string(s ? s : "")) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(DispatchPtr o) : v_(std::move(o)) {}
    template <class T>
        requires std::derived_from<T, DispatchObject>
    Variant(std::shared_ptr<T> o) : v_(DispatchPtr(std::move(o))) {}
    Variant(ArrayPtr a) {  // a null array pointer gives Empty
        if (a) v_ = std::move(a);
    }

    static Variant Null();
    static Variant Nothing();                      // Object subtype holding no object
    static Variant FromDate(double serial);        // VB date serial: days since 1899-12-30
    static Variant FromError(std::int32_t code);   // vbError subtype (CVErr)
    static Variant Missing();                      // an omitted optional argument (vbError 0x80020004)

    VarType Type() const;          // subtype; Array for arrays
    std::int32_t VarTypeCode() const;  // VB's VarType(): arrays give 8192 + 12 (array of Variant)
    std::string TypeName() const;  // VB's TypeName(): "Long", "String", "Nothing", "Variant()", class name...

    bool IsEmpty() const { return v_.index() == 0; }
    bool IsNull() const;
    bool IsObject() const;         // Object subtype, Nothing included
    bool IsNothing() const;
    bool IsArray() const;
    bool IsMissing() const;
    bool IsString() const;
    bool IsNumber() const;         // Byte, Integer, Long, Single, Double, Currency (not Boolean, Date)

    // The stored value of the exact subtype; throw error 13 for any other subtype.
    bool AsBool() const;
    std::int16_t AsInteger() const;
    std::int32_t AsLong() const;
    double AsDouble() const;       // Double subtype only
    double AsDate() const;         // Date subtype only
    const std::string& AsString() const;
    const DispatchPtr& AsObject() const;  // Object subtype; may be null (Nothing)
    std::int32_t AsError() const;
    const SafeArray& AsArray() const;
    // The array for writing: detaches it from other Variants that share it first.
    SafeArray& ArrayForWrite();

    // Strict identity: same subtype and same value (arrays element by element, objects by
    // reference). Not VB's "=": use Compare for that.
    friend bool operator==(const Variant& a, const Variant& b);

    // Internal storage; exposed for the conversion and operator code.
    struct NullTag { friend bool operator==(NullTag, NullTag) { return true; } };
    struct DateTag { double serial; friend bool operator==(DateTag, DateTag) = default; };
    struct ErrorTag { std::int32_t code; friend bool operator==(ErrorTag, ErrorTag) = default; };
    using Storage = std::variant<std::monostate, NullTag, bool, std::uint8_t, std::int16_t, std::int32_t, float,
                                 double, Currency, DateTag, std::string, DispatchPtr, ErrorTag, ArrayPtr>;
    const Storage& storage() const { return v_; }

private:
    explicit Variant(Storage s) : v_(std::move(s)) {}
    static Storage FromWide(long double n);
    Storage v_;
};

// Bounds of one array dimension: lower bound and element count (upper = lower + count - 1).
struct ArrayBound {
    std::int32_t lower = 0;
    std::int32_t count = 0;
    std::int32_t Upper() const { return lower + count - 1; }
};

// A VB array of Variants: one or more dimensions, each with its own lower bound.
// Elements are stored with the first index varying fastest, so ReDim Preserve may
// change the last dimension only, as in VB.
class SafeArray {
public:
    explicit SafeArray(std::vector<ArrayBound> bounds, bool fixedSize = false);
    // A copy is a new array: it is not pinned (see ArrayPins).
    SafeArray(const SafeArray& other);
    SafeArray& operator=(const SafeArray&) = delete;
    // A one-dimensional array 0..n-1 holding the given values (VBScript's Array()).
    static ArrayPtr FromValues(std::vector<Variant> values);

    int Dimensions() const { return static_cast<int>(bounds_.size()); }
    // dim is 1-based as in LBound/UBound; error 9 outside 1..Dimensions().
    std::int32_t LBound(int dim = 1) const;
    std::int32_t UBound(int dim = 1) const;
    const std::vector<ArrayBound>& Bounds() const { return bounds_; }
    bool IsFixedSize() const { return fixed_; }

    // Element by subscripts (one per dimension); error 9 when out of range or wrong count.
    Variant& At(std::span<const std::int32_t> index);
    const Variant& At(std::span<const std::int32_t> index) const;
    Variant& At(std::initializer_list<std::int32_t> index) { return At(std::span(index.begin(), index.size())); }
    const Variant& At(std::initializer_list<std::int32_t> index) const {
        return At(std::span(index.begin(), index.size()));
    }

    // All elements, first index fastest.
    std::vector<Variant>& Elements() { return data_; }
    const std::vector<Variant>& Elements() const { return data_; }

    // ReDim: error 10 on a fixed-size or pinned array; with preserve, only the last
    // dimension's upper bound may change (error 9 otherwise) and the elements are kept.
    void Redim(std::vector<ArrayBound> bounds, bool preserve);
    // Erase: a dynamic array loses its elements; a fixed one resets every element to Empty.
    // Error 10 while the array is pinned.
    void Erase();
    bool IsPinned() const { return pins_ > 0; }

private:
    friend class ArrayPins;
    friend class Variant;
    std::size_t Offset(std::span<const std::int32_t> index) const;
    std::vector<ArrayBound> bounds_;
    std::vector<Variant> data_;
    bool fixed_;
    int pins_ = 0;  // pins held by ArrayPins, each with a reference to the array
};

// The arrays whose elements one call receives by reference: each stays alive and keeps its
// size (ReDim and Erase fail with error 10, as VB's locked arrays do) until the call ends,
// and writes through the variable that holds it stay in place, so the elements remain
// where the references point.
class ArrayPins {
public:
    ArrayPins() = default;
    ArrayPins(const ArrayPins&) = delete;
    ArrayPins& operator=(const ArrayPins&) = delete;
    ~ArrayPins();
    // The element of the array that `holder` holds at `index`, with that array pinned.
    // `holder` must be the variable itself, not a copy of it.
    Variant& Element(Variant& holder, std::span<const std::int32_t> index);

private:
    std::vector<ArrayPtr> arrays_;
};

// ---- Conversions (VB's CStr, CLng, ...). Objects give their default member's value.
// Null gives error 94, a value out of range error 6, anything not convertible error 13.
std::string CStr(const Variant& v);
std::int16_t CInt(const Variant& v);     // banker's rounding
std::int32_t CLng(const Variant& v);     // banker's rounding
std::uint8_t CByte(const Variant& v);
float CSng(const Variant& v);
double CDbl(const Variant& v);
Currency CCur(const Variant& v);
bool CBool(const Variant& v);
double CDate(const Variant& v);          // the date serial; text is read in the regional settings

// VB's IsNumeric and IsDate.
bool IsNumeric(const Variant& v);
bool IsDate(const Variant& v);

// Round half to even, as CLng/CInt and integer operators do.
double BankersRound(double x);

// The value a Variant stands for: an object's default member (error 91 for Nothing,
// 438 when it has none), anything else itself.
Variant ValueOf(const Variant& v);

// ---- Comparison.
enum class CompareMode { Binary, Text };  // Text: case-insensitive
enum class Ordering { Less = -1, Equal = 0, Greater = 1, Null = 2 };
enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

// VB's comparison of two Variants: Null with anything gives Null; numbers compare as numbers
// (Empty as 0; a Single and a Double at the Single's precision), strings as strings (Empty
// as ""), a number is less than a string unless numericStrings is set (VBScript sets it when
// one side is a numeric literal), then the string is read as a number (error 13 if it is not
// one). Booleans and Dates are numbers.
Ordering Compare(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary,
                 bool numericStrings = false);
// The comparison operators: Boolean, or Null when either side is Null.
Variant CompareValues(CompareOp op, const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary,
                      bool numericStrings = false);

// ---- Operators, with VB's result subtypes: Integer results that overflow become Long, Long
// become Double; Null propagates (except as VB's logic tables say); errors 6, 11, 13 as VB.
Variant Add(const Variant& a, const Variant& b);       // "+": two strings concatenate
Variant Concat(const Variant& a, const Variant& b);    // "&"
Variant Subtract(const Variant& a, const Variant& b);
Variant Multiply(const Variant& a, const Variant& b);
Variant Divide(const Variant& a, const Variant& b);    // "/"
Variant IntDivide(const Variant& a, const Variant& b); // "\"
Variant Mod(const Variant& a, const Variant& b);
Variant Power(const Variant& a, const Variant& b);     // "^"
Variant Negate(const Variant& a);                      // unary "-"
Variant Not(const Variant& a);
Variant And(const Variant& a, const Variant& b);
Variant Or(const Variant& a, const Variant& b);
Variant Xor(const Variant& a, const Variant& b);
Variant Eqv(const Variant& a, const Variant& b);
Variant Imp(const Variant& a, const Variant& b);

}  // namespace sv::automation
