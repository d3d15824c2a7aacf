// The reading state of the barcode readers, owned by whoever reads: the prepared page of
// the raster read last, its quarter-turned copy and, for a colour page, its luminance
// (each made once for every reader of that page), the whole-page matrix reads of that page, the matrix formats its readers asked
// for, scratch images reused from page to page, and the stop hook the readers ask between
// symbols, rows and windows. Every result is the same as with a fresh context; a context
// only saves work.
//
// Threads: a context, and everything it hands out, is used by one thread at a time (an
// image object holds one for the readers of its page). Contexts share nothing, so
// different contexts may read on different threads at once; the readers keep no other
// state.
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/Raster.h"
#include "platform/vexilon/barcodes/BarRegions.h"
#include "platform/vexilon/barcodes/DarkComponents.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/TurnedView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sv::vx {

struct MatrixMemo;

class ReadingContext {
public:
    // The stop hook must outlive the context (or its next SetStopHook).
    explicit ReadingContext(const StopHook& stop = NeverStop(), PageBudget budget = PageBudget());
    ~ReadingContext();
    ReadingContext(const ReadingContext&) = delete;
    ReadingContext& operator=(const ReadingContext&) = delete;

    void SetStopHook(const StopHook& stop) { stop_ = &stop; }
    const StopHook& Stop() const { return *stop_; }
    // The budget of the page read (PageBudget.h). Whoever opens a page for the context's readers
    // begins it here: from then on its opening and every reader of it count against one budget,
    // until the next page begins. A context no page was begun in gives each read a budget of its
    // own.
    void BeginPage() {
        budget_.Start();
        pageBegun_ = true;
        pageRaster_ = nullptr;
    }
    PageBudget& Budget() { return budget_; }
    // Raises "Barcode reading stopped" once the stop hook asks to stop, and the budget's error
    // once the page's time is spent.
    void CheckStop() const;

    // The raster prepared for reading (see PrepareGreyPage). The prepared page is kept
    // and handed out again while the same raster holds the same pixels.
    GreyPage Prepared(const Raster& raster);
    // The raster as ZXing-cpp reads it with its own binarizer: an 8-bit raster as it is,
    // without a copy; a colour raster as the luminance of its pixels (kept while the same
    // raster holds the same pixels); a 1-bit raster as Prepared gives it. The raster must
    // outlive the page.
    GreyPage ForLibrary(const Raster& raster);
    // One read of a raster whose pixels stay as they are while it lasts (a reader's pass
    // over the page): Prepared and ForLibrary take the pixels' fingerprint once for it
    // instead of at each call. The raster must outlive it; reads do not nest.
    // Its processor time counts against the page's budget, which grows with the raster's pixels
    // (PageBudget::AllowPixels), and a raster whose reading would take more than the budget's
    // memory (the raster and the `readBytes` the read holds beside it) is refused as it begins. A raster other than the one the page's reads were of (an
    // image sharing the context: a script's pass over its own copy of the page) is a page of its
    // own: its reads begin the budget anew.
    class PageRead {
    public:
        PageRead(ReadingContext& context, const Raster& raster, long long readBytes)
            : context_(context), work_(context.BudgetOfRead(raster)) {
            context_.steady_ = {&raster, false, 0};
            context_.CheckReadingMemory(raster, readBytes);
        }
        ~PageRead() {
            context_.steady_ = {};
            context_.readBytes_ = 0;
        }
        PageRead(const PageRead&) = delete;
        PageRead& operator=(const PageRead&) = delete;

    private:
        ReadingContext& context_;
        PageBudget::Work work_;
    };

    // Raises when the page, what the read holds beside it and `bytes` more that it sizes as it goes
    // (the sampled rows of a turned view of a long page) would take more than the budget's memory.
    void CheckReadingMemoryBeside(long long bytes) const;

    // The page turned a quarter counter-clockwise (as GreyImage::AssignQuarterTurn turns
    // it): made once for the page this context prepared last, afresh for any other.
    GreyPage QuarterTurned(const GreyPage& page);

    // Scratch memory of the readers, kept from page to page (a fresh page-sized buffer
    // costs more in page faults than most reads). Each reader uses it only while it runs.
    struct Scratch {
        GreyImage work;            // the page with the symbols found so far blanked
        std::vector<LineBand> lineBands;  // rows sampled from a turned view of that page
        GreyImage checkRows;       // the rows of a turned view next to a first sight of a symbol
        GreyImage strip;           // a turned view's window around a symbol
        GreyImage line;            // a line across a symbol's bars that checks it
        GreyImage greyPart;        // the grey levels of a colour page around a symbol
        BarRegionScratch regions;  // the regions of the page whose bars run one way
        GreyImage angled;          // a window of the page turned to such a region
        GreyImage gate;            // a few rows across such a region's bars, read before its window
        GreyImage probeGate;       // those rows about the region's own probe, at the page's size
        GreyImage measured;        // rows across a symbol found, to measure its turn
        GreyImage window;          // a candidate's window
        GreyImage doubled;         // a window at twice its size
        RotatedImage turned[2];    // the page turned 45 degrees each way (our own decoders)
        DarkComponents shapes;     // the dark shapes of the page (DataMatrix candidates)
        DarkComponents bars;       // the small dark shapes of the page (postal bars)
    };
    Scratch& scratch() { return scratch_; }

    // What the matrix readers keep of the page they read last (ZxReading.cpp).
    MatrixMemo& matrixMemo() { return *memo_; }

private:
    // The budget a read of the raster counts against: the page's, or a fresh one where no page
    // was begun or the raster is not the page's.
    PageBudget& BudgetOfRead(const Raster& raster);
    // Raises when reading the raster would take more than the budget's memory.
    void CheckReadingMemory(const Raster& raster, long long readBytes);

    const StopHook* stop_;
    PageBudget budget_;
    bool pageBegun_ = false;
    const Raster* pageRaster_ = nullptr;  // the raster the page's reads are of, once one began
    long long readBytes_ = 0;              // the page and what the read under way holds beside it
    // A page converted last: the raster it came from and its pixels' fingerprint.
    struct LastPage {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        int width = 0, height = 0, bpp = 0;
        std::uint64_t hash = 0;
        std::shared_ptr<GreyImage> grey;
        std::uint64_t serial = 0;
    } last_, lastLuminance_;
    // The converted page of the raster held in slot, converted again when the raster changed.
    const LastPage& Converted(LastPage& slot, const Raster& raster, bool threshold);
    // The raster of the PageRead under way and its fingerprint, once taken.
    struct SteadyRaster {
        const Raster* raster = nullptr;
        bool hashed = false;
        std::uint64_t hash = 0;
    } steady_;
    std::uint64_t FingerprintOf(const Raster& raster);
    std::uint64_t serials_ = 0;
    std::shared_ptr<GreyImage> turned_;  // QuarterTurned of the page of serial turnedSerial_
    std::uint64_t turnedSerial_ = 0;
    Scratch scratch_;
    std::unique_ptr<MatrixMemo> memo_;
};

}  // namespace sv::vx
