// What PDF functions and the colour spaces that run them cost the renderer: a shading's function or
// a colour space's tint transform is evaluated for every pixel or image sample the renderer works
// out one by one through it, and read anew (its samples, its program) each time the object that
// holds it is set up. Kept for each object measured, by the walk that owns it.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <map>

namespace sv::vx::drawing {

struct FunctionCost {
    double steps = 0;  // of one evaluation: a calculator's operators, a sampled table's corners, ...
    double setup = 0;  // of reading it: the samples of a table, the tokens of a program
    double bytes = 0;  // the renderer holds: a sampled table's samples
};

// A colour space as the renderer works a colour of it out to grey or RGB.
struct ColourSpaceCost {
    FunctionCost tint;   // its tint transforms (Separation, DeviceN, and those of its base)
    int components = 1;  // of a colour in it
    // Whether an image's sample in it is worked out by table (one component, or indexed) rather
    // than through the tint transform one by one.
    bool tabled = true;
};

class FunctionCosts {
public:
    // A function (a stream, a dictionary or an array of them); nothing for what is none.
    FunctionCost Function(QPDFObjectHandle function);
    // A colour space as given (a name, an array, a stream), named ones looked up in `resources`.
    ColourSpaceCost ColourSpace(QPDFObjectHandle space, QPDFObjectHandle resources);

private:
    FunctionCost Measure(QPDFObjectHandle function, int depth);
    ColourSpaceCost MeasureSpace(QPDFObjectHandle space, int depth);

    std::map<QPDFObjGen, FunctionCost> functions_;
    std::map<QPDFObjGen, ColourSpaceCost> spaces_;
};

}  // namespace sv::vx::drawing
