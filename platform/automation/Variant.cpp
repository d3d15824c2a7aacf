// The Variant value itself and the SafeArray.
#include "platform/automation/Variant.h"

#include <algorithm>
#include <cmath>

#include "foundation/SvError.h"
#include "platform/automation/Dispatch.h"

namespace sv::automation {

// Builds, inspects and compares Variants and does the index arithmetic and locking of their
// arrays. A Variant's subtype is the index of the alternative held in its storage, and the type
// queries and exact accessors work from that, raising error 13 on a mismatch. Arrays are shared
// between Variants through a counted pointer until ArrayForWrite has to separate them. ArrayPins
// adds counted pins on top: while a pin is held, Redim and Erase refuse with error 10, so
// references to elements stay valid. Failures go through RaiseVbError, which throws and never
// returns.
void RaiseVbError(std::int32_t number) {
    throw SvError(number, "", ErrorDescription(number));
}

Variant Variant::Null() { return Variant(Storage(NullTag{})); }
Variant Variant::Nothing() { return Variant(Storage(DispatchPtr())); }
Variant Variant::FromDate(double serial) { return Variant(Storage(DateTag{serial})); }
Variant Variant::FromError(std::int32_t code) { return Variant(Storage(ErrorTag{code})); }
// An omitted argument is an ordinary Error value with a reserved code, so IsMissing also answers
// true for FromError called with that code.
Variant Variant::Missing() { return FromError(err::kParamNotFound); }

// Both limits are checked before the cast because converting an out-of-range floating value to an
// integer is undefined. 2147483647 stays a Long, while 2147483648 becomes a Double.
Variant::Storage Variant::FromWide(long double n) {
    if (n >= -2147483648.0L && n <= 2147483647.0L) return static_cast<std::int32_t>(n);
    return static_cast<double>(n);
}

VarType Variant::Type() const {
    // The order must match the alternatives of Variant::Storage one for one, since the variant's
    // index selects the entry. Adding or moving an alternative there means changing this table
    // too.
    static constexpr VarType kByIndex[] = {VarType::Empty,  VarType::Null,     VarType::Boolean, VarType::Byte,
                                           VarType::Integer, VarType::Long,    VarType::Single,  VarType::Double,
                                           VarType::Currency, VarType::Date,   VarType::String,  VarType::Object,
                                           VarType::Error,   VarType::Array};
    return kByIndex[v_.index()];
}

std::int32_t Variant::VarTypeCode() const {
    // Elements are always Variants, so an array gives 8192 + 12 = 8204.
    if (IsArray()) return static_cast<std::int32_t>(VarType::Array) + static_cast<std::int32_t>(VarType::Variant);
    return static_cast<std::int32_t>(Type());
}

std::string Variant::TypeName() const {
    switch (Type()) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Boolean: return "Boolean";
        case VarType::Byte: return "Byte";
        case VarType::Integer: return "Integer";
        case VarType::Long: return "Long";
        case VarType::Single: return "Single";
        case VarType::Double: return "Double";
        case VarType::Currency: return "Currency";
        case VarType::Date: return "Date";
        case VarType::String: return "String";
        case VarType::Object: {
            const DispatchPtr& o = std::get<DispatchPtr>(v_);
            // The object names its own class; a null pointer is Nothing and must not be
            // dereferenced.
            return o ? o->GetTypeInfo().name : "Nothing";
        }
        case VarType::Error: return "Error";
        case VarType::Array: return "Variant()";
        default: return "Unknown";
    }
}

bool Variant::IsNull() const { return std::holds_alternative<NullTag>(v_); }
bool Variant::IsObject() const { return std::holds_alternative<DispatchPtr>(v_); }
bool Variant::IsNothing() const { return IsObject() && !std::get<DispatchPtr>(v_); }
// The pointer is tested as well because a moved-from Variant still holds the array alternative,
// but with a null pointer.
bool Variant::IsArray() const { return std::holds_alternative<ArrayPtr>(v_) && std::get<ArrayPtr>(v_); }
bool Variant::IsMissing() const {
    return std::holds_alternative<ErrorTag>(v_) && std::get<ErrorTag>(v_).code == err::kParamNotFound;
}
bool Variant::IsString() const { return std::holds_alternative<std::string>(v_); }
bool Variant::IsNumber() const {
    switch (Type()) {
        case VarType::Byte:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency: return true;
        default: return false;
    }
}

namespace {
// Returns a reference into the Variant's own storage, so it is valid only while that Variant lives
// and keeps its value. Nothing is converted: a Long read through AsInteger raises error 13.
template <class T>
const T& Exact(const Variant::Storage& s) {
    if (const T* p = std::get_if<T>(&s)) return *p;
    RaiseVbError(err::kTypeMismatch);
}
}  // namespace

bool Variant::AsBool() const { return Exact<bool>(v_); }
std::int16_t Variant::AsInteger() const { return Exact<std::int16_t>(v_); }
std::int32_t Variant::AsLong() const { return Exact<std::int32_t>(v_); }
double Variant::AsDouble() const { return Exact<double>(v_); }
double Variant::AsDate() const { return Exact<DateTag>(v_).serial; }
const std::string& Variant::AsString() const { return Exact<std::string>(v_); }
const DispatchPtr& Variant::AsObject() const { return Exact<DispatchPtr>(v_); }
std::int32_t Variant::AsError() const { return Exact<ErrorTag>(v_).code; }

const SafeArray& Variant::AsArray() const {
    if (!IsArray()) RaiseVbError(err::kTypeMismatch);
    return *std::get<ArrayPtr>(v_);
}

// Copy on write. With two Variants on one unpinned array the count is 2 > 1, so this one gets its
// own copy. With one Variant and one pin it is 2 > 2, which is false, and the array stays where
// the pinned references point.
SafeArray& Variant::ArrayForWrite() {
    if (!IsArray()) RaiseVbError(err::kTypeMismatch);
    ArrayPtr& a = std::get<ArrayPtr>(v_);
    // Pins hold references of their own; only other Variants sharing the array make a copy.
    if (a.use_count() > 1 + a->pins_) a = std::make_shared<SafeArray>(*a);
    return *a;
}

bool operator==(const Variant& a, const Variant& b) {
    if (a.IsArray() && b.IsArray()) {
        const SafeArray& x = a.AsArray();
        const SafeArray& y = b.AsArray();
        // The shape is compared first because equal element lists can belong to different arrays,
        // such as 2 by 3 and 3 by 2.
        if (x.Dimensions() != y.Dimensions()) return false;
        for (int d = 0; d < x.Dimensions(); ++d)
            if (x.Bounds()[d].lower != y.Bounds()[d].lower || x.Bounds()[d].count != y.Bounds()[d].count)
                return false;
        return x.Elements() == y.Elements();
    }
    // Different alternatives are unequal here, so an Integer 1 does not equal a Long 1.
    return a.v_ == b.v_;
}

// ---- SafeArray

namespace {
// Multiplies the dimension sizes, with no dimensions giving 0 and not 1. The limit is tested by
// division before multiplying: 65536 by 65536 just passes, while 65536 by 65537 raises error 6,
// since 2^32 / 65537 is 65535.
std::size_t ElementCount(const std::vector<ArrayBound>& bounds) {
    if (bounds.empty()) return 0;
    std::size_t n = 1;
    for (const ArrayBound& b : bounds) {
        // 4 G elements is far beyond what a script may ask for; refuse instead of wrapping.
        if (b.count < 0 || (b.count > 0 && n > (std::size_t{1} << 32) / static_cast<std::size_t>(b.count)))
            RaiseVbError(err::kOverflow);
        n *= static_cast<std::size_t>(b.count);
    }
    return n;
}
}  // namespace

// The count is taken from the member, not the parameter, which has already been moved from. This
// relies on bounds_ being declared before data_.
SafeArray::SafeArray(std::vector<ArrayBound> bounds, bool fixedSize)
    : bounds_(std::move(bounds)), data_(ElementCount(bounds_)), fixed_(fixedSize) {}

SafeArray::SafeArray(const SafeArray& other) : bounds_(other.bounds_), data_(other.data_), fixed_(other.fixed_) {}

ArrayPtr SafeArray::FromValues(std::vector<Variant> values) {
    // No values still give one dimension, with count 0 and an upper bound of -1.
    auto a = std::make_shared<SafeArray>(std::vector<ArrayBound>{{0, static_cast<std::int32_t>(values.size())}});
    a->data_ = std::move(values);
    return a;
}

// An erased dynamic array has no dimensions, so every dim raises error 9.
std::int32_t SafeArray::LBound(int dim) const {
    if (dim < 1 || dim > Dimensions()) RaiseVbError(err::kSubscriptOutOfRange);
    return bounds_[dim - 1].lower;
}

std::int32_t SafeArray::UBound(int dim) const {
    if (dim < 1 || dim > Dimensions()) RaiseVbError(err::kSubscriptOutOfRange);
    return bounds_[dim - 1].Upper();
}

// Each subscript is weighted by the product of the earlier dimensions' counts. With counts 3 and 2
// and lower bounds 0, subscripts (1, 1) give 1 * 1 + 1 * 3 = 4.
std::size_t SafeArray::Offset(std::span<const std::int32_t> index) const {
    if (index.size() != bounds_.size()) RaiseVbError(err::kSubscriptOutOfRange);
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < bounds_.size(); ++d) {
        // Subtracting in 64 bits keeps a large subscript with a negative lower bound from
        // overflowing before the range check.
        const std::int64_t i = std::int64_t{index[d]} - bounds_[d].lower;
        if (i < 0 || i >= bounds_[d].count) RaiseVbError(err::kSubscriptOutOfRange);
        offset += static_cast<std::size_t>(i) * stride;
        stride *= static_cast<std::size_t>(bounds_[d].count);
    }
    return offset;
}

Variant& SafeArray::At(std::span<const std::int32_t> index) { return data_[Offset(index)]; }
const Variant& SafeArray::At(std::span<const std::int32_t> index) const { return data_[Offset(index)]; }

void SafeArray::Redim(std::vector<ArrayBound> bounds, bool preserve) {
    if (fixed_ || pins_ > 0) RaiseVbError(err::kArrayFixed);
    // Counted before anything changes, so a size that is refused leaves the array as it was.
    const std::size_t n = ElementCount(bounds);
    // An array without dimensions has nothing to preserve and takes any new shape.
    if (!preserve || bounds_.empty()) {
        bounds_ = std::move(bounds);
        data_.assign(n, Variant());
        return;
    }
    if (bounds.size() != bounds_.size()) RaiseVbError(err::kSubscriptOutOfRange);
    for (std::size_t d = 0; d + 1 < bounds.size(); ++d)
        if (bounds[d].lower != bounds_[d].lower || bounds[d].count != bounds_[d].count)
            RaiseVbError(err::kSubscriptOutOfRange);
    if (bounds.back().lower != bounds_.back().lower) RaiseVbError(err::kSubscriptOutOfRange);
    // First index fastest: changing the last dimension keeps every kept element in place.
    bounds_ = std::move(bounds);
    // Growing adds Empty elements at the end and shrinking drops them there. From 3 by 2 to 3 by
    // 4, element (1, 1) keeps offset 4.
    data_.resize(n);
}

void SafeArray::Erase() {
    if (pins_ > 0) RaiseVbError(err::kArrayFixed);
    if (fixed_) {
        std::fill(data_.begin(), data_.end(), Variant());
        return;
    }
    bounds_.clear();
    data_.clear();
}

// ---- ArrayPins

ArrayPins::~ArrayPins() {
    // Runs before arrays_ releases its references, so each array is still alive here. An array
    // pinned for two elements is listed twice and loses two pins.
    for (const ArrayPtr& a : arrays_) --a->pins_;
}

Variant& ArrayPins::Element(Variant& holder, std::span<const std::int32_t> index) {
    // Detaching must come before the element is looked up, or the reference would point into an
    // array shared with other Variants.
    SafeArray& array = holder.ArrayForWrite();
    Variant& element = array.At(index);
    // Room is reserved first so that the push cannot fail; each entry in arrays_ then matches one
    // pin, as the destructor expects. A bad subscript has already thrown by now, with nothing
    // pinned.
    arrays_.reserve(arrays_.size() + 1);
    arrays_.push_back(std::get<ArrayPtr>(holder.storage()));
    ++array.pins_;
    return element;
}

}  // namespace sv::automation
