#include "platform/vexilon/codecs/PdfPageImages.h"

#include "platform/vexilon/VxError.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace sv::vx {

namespace {

// Keeps what a stream decodes to, and stops the decoding once it would hold more than the cap.
class CappedPipe final : public Pipeline {
public:
    CappedPipe(std::string& out, std::size_t cap) : Pipeline("capped", nullptr), out_(out), cap_(cap) {}
    void write(unsigned char const* data, size_t length) override {
        const std::size_t room = cap_ - out_.size();
        out_.append(reinterpret_cast<const char*>(data), std::min(length, room));
        if (length > room) {
            over = true;
            throw std::length_error("stream data beyond the cap");
        }
    }
    void finish() override {}
    bool over = false;

private:
    std::string& out_;
    std::size_t cap_;
};

}  // namespace

StreamData DecodeStreamCapped(QPDFObjectHandle stream, std::size_t cap, std::string& out) {
    out.clear();
    CappedPipe pipe(out, cap);
    bool filtered = false;
    bool whole = false;
    try {
        // qpdf stops at the pipe's exception and answers false.
        whole = stream.pipeStreamData(&pipe, &filtered, 0, qpdf_dl_generalized, true);
    } catch (const std::exception&) {
        whole = false;
    }
    if (pipe.over) return StreamData::OverCap;
    return whole && filtered ? StreamData::Whole : StreamData::Undecodable;
}

std::size_t ContentBytesCapped(QPDFObjectHandle content, std::size_t cap) {
    std::size_t total = 0;
    std::string data;
    for (QPDFObjectHandle stream : content.isArray() ? content.getArrayAsVector() : std::vector{content}) {
        if (!stream.isStream()) continue;
        const StreamData got = DecodeStreamCapped(stream, cap - total, data);
        if (got == StreamData::OverCap) return cap + 1;
        if (got == StreamData::Whole) total += data.size();
    }
    return total;
}

namespace {

double Dimension(QPDFObjectHandle v) {
    double d = 0;
    return v.getValueAsNumber(d) && d > 0 ? d : 0;
}

// What rendering a content stream reads: the pixels of the images it draws and the bytes of its
// operators, those of the forms it draws counted each time it draws them.
struct Cost {
    double pixels = 0;
    double bytes = 0;
    Cost& operator+=(const Cost& o) {
        pixels += o.pixels;
        bytes += o.bytes;
        return *this;
    }
};

// The walk over the content streams a page's rendering reads.
class ImageWalk {
public:
    PdfPageImageLoad load;

    bool Over(const Cost& more = {}) const {
        return load.pixels + more.pixels > kMaxPageImagePixels || load.longestArray > kMaxImageArrayItems ||
               static_cast<double>(load.contentBytes) + more.bytes > static_cast<double>(kMaxPageContentBytes);
    }

    void Add(const Cost& cost) {
        load.pixels += cost.pixels;
        load.contentBytes = static_cast<std::size_t>(
            std::min(static_cast<double>(load.contentBytes) + cost.bytes, static_cast<double>(kMaxPageContentBytes) + 1));
    }

    // What the content (a stream or an array of streams) draws with these resources; its patterns
    // and Type 3 glyphs are added to the load once.
    Cost Content(QPDFObjectHandle content, QPDFObjectHandle resources);

    // Added once: what an annotation shows, and the patterns and glyphs of resources.
    void Once(QPDFObjectHandle stream, QPDFObjectHandle resources) {
        if (!stream.isStream() || !seen_.insert(stream.getObjGen()).second) return;
        QPDFObjectHandle own = stream.getDict().getKey("/Resources");
        Add(Content(stream, own.isDictionary() ? own : resources));
    }

    // An image drawn with this dictionary (of an image object, or an inline image's keys):
    // its pixels, and the arrays the renderer reads.
    double Image(const std::map<std::string, QPDFObjectHandle>& keys) {
        const auto value = [&](const char* full, const char* brief) {
            auto it = keys.find(full);
            if (it == keys.end() && brief) it = keys.find(brief);
            return it == keys.end() ? QPDFObjectHandle::newNull() : it->second;
        };
        for (const auto& [full, brief] : {std::pair{"/Decode", "/D"}, {"/Filter", "/F"}, {"/DecodeParms", "/DP"}}) {
            QPDFObjectHandle array = value(full, brief);
            if (array.isArray() && array.getArrayNItems() > load.longestArray) {
                load.longestArray = array.getArrayNItems();
                load.longestArrayKey = full;
            }
        }
        const double width = Dimension(value("/Width", "/W")), height = Dimension(value("/Height", "/H"));
        const double pixels = width * height;
        if (pixels > load.largestPixels) {
            load.largestPixels = pixels;
            load.largestWidth = static_cast<int>(std::min(width, 2e9));
            load.largestHeight = static_cast<int>(std::min(height, 2e9));
        }
        return pixels;
    }

    // An image object drawn, with its soft mask or mask image.
    double ImageObject(QPDFObjectHandle image) {
        double pixels = Image(image.getDict().getDictAsMap());
        for (const char* key : {"/SMask", "/Mask"}) {
            QPDFObjectHandle mask = image.getDict().getKey(key);
            if (mask.isStream()) pixels += Image(mask.getDict().getDictAsMap());
        }
        return pixels;
    }

    // What drawing a form once reads; a form drawing itself, or nested deeper than the renderer
    // draws forms, draws nothing more.
    Cost Form(QPDFObjectHandle form, QPDFObjectHandle resources) {
        const QPDFObjGen id = form.getObjGen();
        if (const auto known = forms_.find(id); known != forms_.end()) return known->second;
        if (drawing_.size() >= kMaxFormDepth || !drawing_.insert(id).second) return {};
        QPDFObjectHandle own = form.getDict().getKey("/Resources");
        const Cost cost = Content(form, own.isDictionary() ? own : resources);
        drawing_.erase(id);
        forms_[id] = cost;
        return cost;
    }

    // The patterns and Type 3 glyphs of resources seen for the first time.
    void Resources(QPDFObjectHandle resources) {
        if (!resources.isDictionary()) return;
        if (resources.isIndirect() && !seen_.insert(resources.getObjGen()).second) return;
        QPDFObjectHandle patterns = resources.getKey("/Pattern");
        if (patterns.isDictionary())
            for (auto& [name, pattern] : patterns.getDictAsMap()) Once(pattern, resources);
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (!fonts.isDictionary()) return;
        for (auto& [name, font] : fonts.getDictAsMap()) {
            if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type3")) continue;
            QPDFObjectHandle own = font.getKey("/Resources");
            QPDFObjectHandle procs = font.getKey("/CharProcs");
            if (!procs.isDictionary()) continue;
            for (auto& [glyph, proc] : procs.getDictAsMap()) Once(proc, own.isDictionary() ? own : resources);
        }
    }

private:
    // The renderer draws a form nested at most this deep in others (and the walk, which goes
    // down the forms as the renderer does, keeps its stack within bounds).
    static constexpr std::size_t kMaxFormDepth = 100;

    std::map<QPDFObjGen, Cost> forms_;
    std::set<QPDFObjGen> drawing_;
    std::set<QPDFObjGen> seen_;
};

// Counts what one content stream draws as the parser hands its objects over.
class ImageCounter final : public QPDFObjectHandle::ParserCallbacks {
public:
    ImageCounter(ImageWalk& walk, QPDFObjectHandle resources, double bytes) : walk_(walk), resources_(resources) {
        cost.bytes = bytes;
    }

    Cost cost;

    void handleObject(QPDFObjectHandle obj) override {
        if (!obj.isOperator()) {
            if (operands_.size() < kMaxOperands) operands_.push_back(obj);
            return;
        }
        const std::string op = obj.getOperatorValue();
        if (op == "ID") {
            std::map<std::string, QPDFObjectHandle> keys;
            for (std::size_t i = 0; i + 1 < operands_.size(); i += 2)
                if (operands_[i].isName()) keys[operands_[i].getName()] = operands_[i + 1];
            cost.pixels += walk_.Image(keys);
        } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName()) {
            Draw(operands_[0].getName());
        }
        operands_.clear();
        if (walk_.Over(cost)) terminateParsing();
    }
    void handleEOF() override {}

private:
    // More operands than any operator takes: an inline image's keys are a few pairs.
    static constexpr std::size_t kMaxOperands = 64;

    void Draw(const std::string& name) {
        QPDFObjectHandle xobjects = resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle();
        if (!xobjects.isDictionary()) return;
        QPDFObjectHandle x = xobjects.getKey(name);
        if (!x.isStream()) return;
        QPDFObjectHandle subtype = x.getDict().getKey("/Subtype");
        if (subtype.isNameAndEquals("/Image")) cost.pixels += walk_.ImageObject(x);
        else if (subtype.isNameAndEquals("/Form")) cost += walk_.Form(x, resources_);
    }

    ImageWalk& walk_;
    QPDFObjectHandle resources_;
    std::vector<QPDFObjectHandle> operands_;
};

Cost ImageWalk::Content(QPDFObjectHandle content, QPDFObjectHandle resources) {
    Resources(resources);
    if (Over()) return {};
    // Its size first: the parser decodes it whole before reading a token of it.
    const std::size_t bytes = ContentBytesCapped(content, kMaxPageContentBytes);
    ImageCounter counter(*this, resources, static_cast<double>(bytes));
    if (Over(counter.cost)) return counter.cost;
    try {
        QPDFObjectHandle::parseContentStream(content, &counter);
    } catch (const std::exception&) {
        // Damaged content: what was drawn before the damage counts; the renderer stops there too.
    }
    return counter.cost;
}

std::string Count(double n) {
    if (n < 1e15) return std::to_string(std::llround(n));
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", n);
    return text;
}

}  // namespace

PdfPageImageLoad MeasurePdfPageImages(QPDFPageObjectHelper page) {
    ImageWalk walk;
    try {
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        QPDFObjectHandle object = page.getObjectHandle();
        walk.Add(walk.Content(object.getKey("/Contents"), resources));
        QPDFObjectHandle annots = object.getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems() && !walk.Over(); ++i) {
            QPDFObjectHandle appearance = annots.getArrayItem(i).isDictionary()
                                              ? annots.getArrayItem(i).getKey("/AP")
                                              : QPDFObjectHandle::newNull();
            QPDFObjectHandle normal = appearance.isDictionary() ? appearance.getKey("/N") : QPDFObjectHandle::newNull();
            if (normal.isStream()) walk.Once(normal, resources);
            else if (normal.isDictionary())
                for (auto& [state, stream] : normal.getDictAsMap()) walk.Once(stream, resources);
        }
    } catch (const std::exception&) {
        // A damaged page tree or resources: what was found counts.
    }
    return walk.load;
}

void CheckPdfPageImages(QPDFPageObjectHelper page, int filePage, const std::string& path) {
    const PdfPageImageLoad load = MeasurePdfPageImages(page);
    const std::string which = "PDF page " + std::to_string(filePage);
    if (load.contentBytes > kMaxPageContentBytes) {
        RaiseVxError(which + " is too large to render: it draws with more than " +
                     std::to_string(kMaxPageContentBytes >> 20) + " MB of operators: " + path);
    }
    if (load.longestArray > kMaxImageArrayItems) {
        RaiseVxError(which + " is damaged: an image's " + load.longestArrayKey + " array holds " +
                     std::to_string(load.longestArray) + " items, more than " + std::to_string(kMaxImageArrayItems) +
                     ": " + path);
    }
    if (load.pixels > kMaxPageImagePixels) {
        std::string images = load.largestPixels >= load.pixels
                                 ? "an image of " + std::to_string(load.largestWidth) + " x " +
                                       std::to_string(load.largestHeight) + " pixels"
                                 : "images of " + Count(load.pixels) + " pixels in all";
        RaiseVxError(which + " is too large to render: it draws " + images + ", more than " +
                     Count(kMaxPageImagePixels) + ": " + path);
    }
}

}  // namespace sv::vx
