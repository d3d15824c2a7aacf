/*
 * Works out how much work drawing a shading takes, without drawing it. Measure starts with the
 * cost of the colour space and function, narrows the painted area to the clip and the shading's
 * own box, then branches on the shading type. For mesh types, MeshOf decodes the stream once, and
 * BitReader and MeshData turn its packed bits into triangles or patch boxes in shading space.
 * Measure maps these through the current matrix on each call, so one kept mesh serves drawings at
 * different places and scales.
 */
#include "platform/vexilon/drawing/PdfShadingCost.h"

#include "platform/vexilon/CheckedNumber.h"
#include "platform/vexilon/drawing/PdfStreamData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sv::vx {

namespace {

// The renderer divides a patch at most this many times over (into 4^6 parts), starting deeper
// for meshes of many patches.
constexpr int kPatchDepth = 6;

// Anything that is not a number, or is not finite, gives the fallback, so later arithmetic on
// dictionary values starts from finite numbers.
double Number(QPDFObjectHandle v, double fallback = 0) {
    double d = 0;
    return v.getValueAsNumber(d) && std::isfinite(d) ? d : fallback;
}

// Reads the packed numbers of a mesh's data, high bits first.
class BitReader {
public:
    explicit BitReader(const std::string& data) : data_(data) {}
    // Numbers may straddle bytes: from the byte 10110100, Read(3) gives 5 and then Read(2) gives
    // 2. Zero bits succeed with 0; when the data runs out, `value` is left as it was.
    bool Read(int bits, double& value) {
        std::uint64_t v = 0;
        for (int i = 0; i < bits; ++i) {
            if (bit_ >= data_.size() * 8) return false;
            const auto byte = static_cast<unsigned char>(data_[bit_ / 8]);
            v = (v << 1) | ((byte >> (7 - bit_ % 8)) & 1u);
            ++bit_;
        }
        value = static_cast<double>(v);
        return true;
    }
    // Moves on to the next whole byte, or stays when already on one: bit 13 goes to 16, bit 16
    // stays.
    void Align() { bit_ = (bit_ + 7) / 8 * 8; }

private:
    // A reference, not a copy: the string must outlive the reader.
    const std::string& data_;
    std::size_t bit_ = 0;
};

// A mesh's points in device space, their data described by the shading's dictionary.
class MeshData {
public:
    MeshData(QPDFObjectHandle dict, const std::string& data) : bits_(data) {
        coordBits_ = TruncatedTo<int>(Number(dict.getKey("/BitsPerCoordinate")));
        compBits_ = TruncatedTo<int>(Number(dict.getKey("/BitsPerComponent")));
        flagBits_ = TruncatedTo<int>(Number(dict.getKey("/BitsPerFlag")));
        QPDFObjectHandle decode = dict.getKey("/Decode");
        if (decode.isArray() && decode.getArrayNItems() >= 4) {
            for (int i = 0; i < 4; ++i) range_[i] = Number(decode.getArrayItem(i));
            // Decode holds a pair for x, one for y and one for each colour component, so 10
            // entries mean 3 components. With a function, each vertex carries a single parameter
            // instead.
            components_ = dict.getKey("/Function").isNull() ? std::max(decode.getArrayNItems() / 2 - 2, 1) : 1;
        }
        // At least one coordinate bit keeps the divisor in Vertex above zero. No flag bits are
        // allowed, since lattice meshes carry no flags.
        ok_ = coordBits_ >= 1 && coordBits_ <= 32 && compBits_ >= 1 && compBits_ <= 16 && flagBits_ >= 0 &&
              flagBits_ <= 8 && decode.isArray();
    }
    bool Ok() const { return ok_; }
    bool Flag(int& flag) {
        double f = 0;
        if (!bits_.Read(flagBits_, f)) return false;
        flag = TruncatedTo<int>(f);
        return true;
    }
    bool Vertex(Point& p) {
        double x = 0, y = 0;
        if (!bits_.Read(coordBits_, x) || !bits_.Read(coordBits_, y)) return false;
        // The largest stored number lands exactly on the upper end of the range: with 8 bits, 255
        // maps to range_[1] and 0 to range_[0].
        const double max = std::ldexp(1.0, coordBits_) - 1;
        p = {range_[0] + x * (range_[1] - range_[0]) / max, range_[2] + y * (range_[3] - range_[2]) / max};
        return std::isfinite(p.x) && std::isfinite(p.y);
    }
    // The colours do not matter to the cost; they are read to bring the reader to the next vertex
    // or patch.
    bool Colours(int count) {
        double c = 0;
        for (int i = 0; i < count * components_; ++i)
            if (!bits_.Read(compBits_, c)) return false;
        return true;
    }
    void Align() { bits_.Align(); }

private:
    BitReader bits_;
    int coordBits_ = 0, compBits_ = 0, flagBits_ = 0, components_ = 1;
    double range_[4] = {0, 1, 0, 1};
    bool ok_ = false;
};

// Triangles of a free-form (4) or lattice (5) mesh.
void ReadTriangles(MeshData& mesh, int type, int perRow, std::vector<float>& out) {
    std::vector<Point> previous, row;
    Point t[3];
    int need = 0;       // vertices still to come of a free-form triangle begun with flag 0
    bool have = false;  // a triangle was made: flags 1 and 2 go on from it
    const auto add = [&](Point u, Point v, Point w) {
        for (const Point& p : {u, v, w}) out.push_back(static_cast<float>(p.x)), out.push_back(static_cast<float>(p.y));
    };
    for (;;) {
        int flag = 0;
        Point p;
        // Running out of data is the normal end of the loop; a vertex cut short is dropped.
        if (type == 4 && !mesh.Flag(flag)) break;
        if (!mesh.Vertex(p) || !mesh.Colours(1)) break;
        mesh.Align();
        if (type == 4) {
            if (need > 0) {
                // With 2 still to come the point goes to t[1], with 1 to t[2]. The flags of these
                // two vertices are read but have no effect.
                t[3 - need] = p;
                if (--need == 0) add(t[0], t[1], t[2]), have = true;
            } else if (flag == 0 || !have) {
                // Flags 1 and 2 also begin a new triangle here while there is none to go on from.
                t[0] = p;
                need = 2;
            } else {
                // flag 1 goes on from the last two vertices, flag 2 from the first and the last.
                if (flag == 1) t[0] = t[1];
                // After a triangle a b c, a new vertex d gives b c d with flag 1 and a c d with
                // flag 2.
                t[1] = t[2];
                t[2] = p;
                add(t[0], t[1], t[2]);
            }
            continue;
        }
        row.push_back(p);
        // A row length below 1 is never matched, so such a mesh gives no triangles.
        if (static_cast<int>(row.size()) == perRow) {
            // The first row only becomes `previous`. After that, each pair of neighbouring columns
            // makes two triangles: rows of 3 vertices add 4 for each further row.
            for (std::size_t i = 0; !previous.empty() && i + 1 < row.size(); ++i) {
                add(previous[i], previous[i + 1], row[i]);
                add(previous[i + 1], row[i + 1], row[i]);
            }
            previous.swap(row);
            row.clear();
        }
    }
}

// The boxes of a Coons (6) or tensor-product (7) mesh's patches.
void ReadPatches(MeshData& mesh, int type, std::vector<float>& out) {
    for (;;) {
        int flag = 0;
        if (!mesh.Flag(flag)) break;
        // A patch with a flag other than 0 takes one edge from the patch before it, so 4 points
        // and 2 colours fewer are stored: 8 points for type 6, 12 for type 7.
        const int points = (type == 6 ? 12 : 16) - (flag == 0 ? 0 : 4);
        Point p;
        if (!mesh.Vertex(p)) break;
        Box box = Box::Around(p);
        bool whole = true;
        for (int i = 1; i < points && whole; ++i) {
            whole = mesh.Vertex(p);
            box.Add(p);
        }
        // A patch cut short is dropped whole, with the box gathered so far.
        if (!whole || !mesh.Colours(flag == 0 ? 4 : 2)) break;
        mesh.Align();
        for (const double v : {box.x0, box.y0, box.x1, box.y1}) out.push_back(static_cast<float>(v));
    }
}

}  // namespace

// Kept by object id, so a shading drawn again is not decoded again. A mesh without an id goes to
// `scratch_`, and its reference holds only until the next such mesh replaces it.
const ShadingCosts::Mesh& ShadingCosts::MeshOf(QPDFObjectHandle shading, int type) {
    const QPDFObjGen id = shading.getObjGen();
    if (id.isIndirect())
        if (auto it = meshes_.find(id); it != meshes_.end()) return it->second;
    Mesh mesh;
    std::string data;
    QPDFObjectHandle dict = shading.getDict();
    // Data beyond the cap is still used, as far as it was decoded. Undecodable data leaves the
    // mesh empty, and that result is kept too.
    if (DecodeStreamCapped(shading, maxDataBytes_, data) != StreamData::Undecodable) {
        MeshData reader(dict, data);
        if (reader.Ok()) {
            if (type <= 5) ReadTriangles(reader, type, TruncatedTo<int>(Number(dict.getKey("/VerticesPerRow"))), mesh.triangles);
            else ReadPatches(reader, type, mesh.patches);
        }
    }
    if (!id.isIndirect()) return scratch_ = std::move(mesh);
    return meshes_[id] = std::move(mesh);
}

ShadingCost ShadingCosts::Measure(QPDFObjectHandle shading, const Matrix& ctm, const Box& clip,
                                  QPDFObjectHandle resources) {
    ShadingCost cost;
    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    if (!dict.isDictionary() || clip.Empty()) return cost;
    // Each pixel's colour is worked out through the colour space.
    const drawing::ColourSpaceCost space = functions_.ColourSpace(dict.getKey("/ColorSpace"), resources);
    const drawing::FunctionCost function = functions_.Function(dict.getKey("/Function"));
    // Counted before the area is narrowed, so a shading whose box misses the clip still costs the
    // reading of its functions.
    cost.setup = space.tint.setup + function.setup;
    cost.bytes = space.tint.bytes + function.bytes;
    Box area = clip;
    QPDFObjectHandle bbox = dict.getKey("/BBox");
    if (bbox.isArray() && bbox.getArrayNItems() == 4) {
        area = area.Intersect(Transformed(ctm, Number(bbox.getArrayItem(0)), Number(bbox.getArrayItem(1)),
                                          Number(bbox.getArrayItem(2)), Number(bbox.getArrayItem(3))));
    }
    if (area.Empty()) return cost;
    const int type = TruncatedTo<int>(Number(dict.getKey("/ShadingType")));
    if (type >= 4 && type <= 7) {
        if (!shading.isStream()) return cost;
        const Mesh& mesh = MeshOf(shading, type);
        // Each triangle counts the pixels of its bounding box, not of its own surface: legs of 10
        // by 10 count 100. Overlapping triangles count again.
        for (std::size_t i = 0; i + 6 <= mesh.triangles.size(); i += 6) {
            const float* t = &mesh.triangles[i];
            Box box = Box::Around(Apply(ctm, t[0], t[1]));
            box.Add(Apply(ctm, t[2], t[3]));
            box.Add(Apply(ctm, t[4], t[5]));
            cost.triangles += 1;
            cost.pixels += box.Intersect(area).Area();
        }
        const double patches = static_cast<double>(mesh.patches.size() / 4);
        for (std::size_t i = 0; i + 4 <= mesh.patches.size(); i += 4) {
            const float* p = &mesh.patches[i];
            cost.pixels += Transformed(ctm, p[0], p[1], p[2], p[3]).Intersect(area).Area();
        }
        // Counts the whole mesh, including what falls outside the area, since the loops above
        // visit all of it.
        cost.partsGoneOver = static_cast<double>(mesh.triangles.size() / 6) + patches;
        // More patches start deeper and so are divided fewer times: 16 patches make 16 x 4096 =
        // 65536 parts, but 17 make 17 x 1024 = 17408.
        const int start = patches > 128 ? 3 : patches > 64 ? 2 : patches > 16 ? 1 : 0;
        cost.parts += patches * std::pow(4.0, kPatchDepth - start);
        // A parameterised mesh's colours go through its function pixel by pixel.
        cost.pixelSteps = function.steps + space.tint.steps;
        return cost;
    }
    if (type == 1) {
        // Painted over its domain only, its function worked out at every pixel.
        double domain[4] = {0, 1, 0, 1};
        QPDFObjectHandle d = dict.getKey("/Domain");
        // A domain that is not an array of four leaves the unit square in place.
        for (int i = 0; d.isArray() && d.getArrayNItems() == 4 && i < 4; ++i) domain[i] = Number(d.getArrayItem(i));
        Matrix m = kIdentity;
        QPDFObjectHandle mm = dict.getKey("/Matrix");
        for (int i = 0; mm.isArray() && mm.getArrayNItems() == 6 && i < 6; ++i) m[i] = Number(mm.getArrayItem(i));
        // Domain lists both x limits before the y limits, while Transformed takes corner by
        // corner, hence the order 0, 2, 1, 3.
        area = area.Intersect(Transformed(Multiply(m, ctm), domain[0], domain[2], domain[1], domain[3]));
        cost.pixels = area.Area();
        cost.pixelSteps = function.steps + space.tint.steps;
        return cost;
    }
    // Axial and radial shadings: the function is looked up along one direction in a table made
    // once; each pixel's colour still goes through the colour space.
    cost.pixels = area.Area();
    // The function's steps are left out here; its setup was already added above.
    cost.pixelSteps = space.tint.steps;
    return cost;
}

}  // namespace sv::vx
