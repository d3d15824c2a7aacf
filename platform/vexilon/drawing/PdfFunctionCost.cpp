/*
 * Estimates what evaluating and reading PDF functions costs, and does the same for colour spaces
 * that run functions as tint transforms. The public calls start a recursive walk at depth 0; the
 * walk of a colour space goes down into its base space and hands tint transforms to the walk of
 * functions. Results for indirect objects are kept in two maps, so that an object used many times
 * is measured once. No function is evaluated here: the numbers come from dictionaries and from
 * counting a calculator program's tokens.
 */
#include "platform/vexilon/drawing/PdfFunctionCost.h"

#include "platform/vexilon/CheckedNumber.h"
#include "platform/vexilon/drawing/PdfContentOperators.h"
#include "platform/vexilon/drawing/PdfStreamData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sv::vx::drawing {

namespace {

// Functions and colour spaces nested deeper than this are taken as empty.
constexpr int kMaxNesting = 8;
// A sampled function of more inputs than this the renderer does not read.
constexpr int kMaxSampledInputs = 16;
// Most of a calculator function's program read to count its tokens.
constexpr std::size_t kMaxProgramBytes = 1 << 20;
// Counts held finite.
constexpr double kMostCount = 1e18;

// Gives the fallback for whatever is not a finite number, a missing key included, since qpdf
// returns null for it.
double NumberIn(QPDFObjectHandle v, double fallback = 0) {
    double d = 0;
    return v.getValueAsNumber(d) && std::isfinite(d) ? d : fallback;
}

// The tokens of a calculator function's program: numbers, operators and braces.
double ProgramTokens(QPDFObjectHandle function) {
    std::string program;
    if (DecodeStreamCapped(function, kMaxProgramBytes, program) == StreamData::Undecodable) return 0;
    // An operator counts one and each of its operands one: "2 mul 1 add" makes 2 + 2 = 4.
    double tokens = 0;
    ContentOperators reader(program);
    std::string_view op;
    std::vector<ContentOperand> operands;
    while (reader.Next(op, operands)) tokens += 1 + static_cast<double>(operands.size());
    // Operands with no operator after them are left over when the loop ends, and count too.
    return tokens + static_cast<double>(operands.size());
}

// Caps each field on its own, so that adding many large parts never reaches infinity.
void Add(FunctionCost& sum, const FunctionCost& part) {
    sum.steps = std::min(sum.steps + part.steps, kMostCount);
    sum.setup = std::min(sum.setup + part.setup, kMostCount);
    sum.bytes = std::min(sum.bytes + part.bytes, kMostCount);
}

bool NameIs(QPDFObjectHandle v, std::initializer_list<const char*> names) {
    if (!v.isName()) return false;
    for (const char* n : names)
        if (v.getName() == n) return true;
    return false;
}

}  // namespace

FunctionCost FunctionCosts::Function(QPDFObjectHandle function) { return Measure(function, 0); }

FunctionCost FunctionCosts::Measure(QPDFObjectHandle function, int depth) {
    FunctionCost cost;
    // Ends the walk of functions that contain themselves; the empty cost is returned without being
    // stored for this object.
    if (depth > kMaxNesting) return cost;
    const QPDFObjGen id = function.getObjGen();
    // Direct objects have no number of their own to tell them apart by, so they are measured each
    // time.
    if (id.isIndirect())
        if (auto it = functions_.find(id); it != functions_.end()) return it->second;
    if (function.isArray()) {
        // One function for each output.
        for (int i = 0; i < std::min(function.getArrayNItems(), 32); ++i)
            Add(cost, Measure(function.getArrayItem(i), depth + 1));
    } else if (QPDFObjectHandle dict = function.isStream() ? function.getDict() : function; dict.isDictionary()) {
        QPDFObjectHandle range = dict.getKey("/Range");
        // The range holds a pair of bounds for each output: six numbers make three outputs.
        const double outputs = range.isArray() ? std::max(range.getArrayNItems() / 2, 1) : 1;
        switch (TruncatedTo<int>(NumberIn(dict.getKey("/FunctionType"), -1))) {
            case 0: {
                // A table of samples read whole as the function is read, each held as a double; a
                // value is interpolated between the corners of its cell.
                QPDFObjectHandle size = dict.getKey("/Size");
                const int inputs = size.isArray() ? size.getArrayNItems() : 0;
                // Leaves the cost at zero, and keeps the power of two below to 2^16 at most.
                if (inputs < 1 || inputs > kMaxSampledInputs) break;
                double samples = outputs;
                // A size of [16 16] with three outputs makes 3 * 16 * 16 = 768 samples. An entry
                // below 1 counts as 1, so that a zero does not wipe out the product.
                for (int i = 0; i < inputs; ++i) samples = std::min(samples * std::max(NumberIn(size.getArrayItem(i)), 1.0), kMostCount);
                // A cell has two corners for each input: two inputs and three outputs take 4 * 3 =
                // 12 steps.
                cost.steps = std::ldexp(1.0, inputs) * outputs;
                cost.setup = samples;
                cost.bytes = std::min(samples * 8, kMostCount);
                break;
            }
            case 2: {
                QPDFObjectHandle c0 = dict.getKey("/C0");
                // The length of C0 gives the number of outputs; without it there is one.
                cost.steps = 1 + (c0.isArray() ? c0.getArrayNItems() : 1);
                break;
            }
            case 3: {
                // The part of the domain a value falls in is found, then that part's function.
                QPDFObjectHandle parts = dict.getKey("/Functions");
                const int count = parts.isArray() ? std::min(parts.getArrayNItems(), 1024) : 0;
                double dearest = 0;
                for (int i = 0; i < count; ++i) {
                    const FunctionCost part = Measure(parts.getArrayItem(i), depth + 1);
                    // Only one part runs for a value, so the steps take the dearest part, while
                    // setup and bytes add up over all the parts counted.
                    dearest = std::max(dearest, part.steps);
                    cost.setup = std::min(cost.setup + part.setup + 1, kMostCount);
                    cost.bytes = std::min(cost.bytes + part.bytes, kMostCount);
                }
                // Eight parts, the dearest of 4 steps, make 1 + 3 + 4 = 8. With no parts the
                // logarithm is taken of 1, not 0.
                cost.steps = 1 + std::log2(std::max(count, 1)) + dearest;
                break;
            }
            // A calculator program has no loops, so a token runs at most once and one count serves
            // for both steps and setup.
            case 4:
                // Both branches of a condition are counted: the dearer bounds what runs.
                if (function.isStream()) cost.steps = cost.setup = ProgramTokens(function);
                break;
            default: break;
        }
    }
    if (id.isIndirect()) functions_[id] = cost;
    return cost;
}

ColourSpaceCost FunctionCosts::ColourSpace(QPDFObjectHandle space, QPDFObjectHandle resources) {
    // The name is resolved before measuring, so that results are kept by object: the same name in
    // other resources may stand for another space.
    if (space.isName() && !NameIs(space, {"/DeviceGray", "/G", "/DeviceRGB", "/RGB", "/DeviceCMYK", "/CMYK",
                                          "/Pattern", "/Indexed", "/I"})) {
        QPDFObjectHandle named = resources.isDictionary() ? resources.getKey("/ColorSpace") : QPDFObjectHandle();
        if (named.isDictionary()) space = named.getKey(space.getName());
    }
    return MeasureSpace(space, 0);
}

// The defaults, one component and tabled, stand for grey, Separation, Indexed and anything not
// recognised.
ColourSpaceCost FunctionCosts::MeasureSpace(QPDFObjectHandle space, int depth) {
    ColourSpaceCost cost;
    if (NameIs(space, {"/DeviceRGB", "/RGB"})) cost.components = 3;
    if (NameIs(space, {"/DeviceCMYK", "/CMYK"})) cost.components = 4;
    if (!space.isArray() || space.getArrayNItems() < 1 || depth > kMaxNesting) return cost;
    const QPDFObjGen id = space.getObjGen();
    if (id.isIndirect())
        if (auto it = spaces_.find(id); it != spaces_.end()) return it->second;
    QPDFObjectHandle family = space.getArrayItem(0);
    const int items = space.getArrayNItems();
    if (NameIs(family, {"/Separation"}) && items >= 4) {
        cost.tint = Measure(space.getArrayItem(3), depth + 1);
        // The base space may have a tint transform of its own, which then runs after this one.
        Add(cost.tint, MeasureSpace(space.getArrayItem(2), depth + 1).tint);
    } else if (NameIs(family, {"/DeviceN"}) && items >= 4) {
        QPDFObjectHandle names = space.getArrayItem(1);
        cost.components = names.isArray() ? std::clamp(names.getArrayNItems(), 1, 32) : 1;
        cost.tint = Measure(space.getArrayItem(3), depth + 1);
        Add(cost.tint, MeasureSpace(space.getArrayItem(2), depth + 1).tint);
        // With several components, each sample goes through the tint transform.
        cost.tabled = cost.components == 1;
    } else if (NameIs(family, {"/Indexed", "/I"}) && items >= 2) {
        // An index is looked up in a table made once for each image.
        cost.tint = MeasureSpace(space.getArrayItem(1), depth + 1).tint;
    } else if (NameIs(family, {"/ICCBased"}) && items >= 2 && space.getArrayItem(1).isStream()) {
        cost.components = std::clamp(TruncatedTo<int>(NumberIn(space.getArrayItem(1).getDict().getKey("/N"), 1)), 1, 32);
    } else if (NameIs(family, {"/Lab", "/CalRGB"})) {
        cost.components = 3;
    }
    if (id.isIndirect()) spaces_[id] = cost;
    return cost;
}

}  // namespace sv::vx::drawing
