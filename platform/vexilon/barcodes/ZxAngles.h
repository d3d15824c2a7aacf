// Symbols read at any angle: the regions of a page that hold bars (BarRegions.h) that the
// reads along the page's rows and its quarter turn left unread, each read in a window of the
// page turned so that its bars stand upright, the turn measured from the bars themselves.
#pragma once

#include "platform/vexilon/barcodes/BarRegions.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/barcodes/ZxReading.h"

#include <ZXing/DecodeHints.h>

#include <functional>
#include <vector>

namespace sv::vx {

// The regions of the page that may hold 1-D symbols at an angle of their own (BarRegions.h),
// searched in cells sized for its resolution (dpi; 0 when unknown). Found before the page is
// read along its rows and columns: the page just prepared is then still in the processor's
// caches.
std::vector<BarRegion> FindLinearRegions(const GreyPage& page, double dpi, ReadingContext& context);

// 1-D symbols: windows of the page (nothing blanked) about those regions, read with the hints;
// the symbols found so far are passed over (and blanked in the windows); keep takes each
// symbol read.
void ReadLinearAtAngles(const GreyPage& page, const std::vector<BarRegion>& regions, const ZXing::DecodeHints& hints,
                        const std::vector<ZxFound>& found, const std::function<void(ZxFound)>& keep,
                        ReadingContext& context);

// A 1-D symbol read in a view whose rows cross its bars at a slant has its direction
// measured coarsely from there; where that lies far from the page's rows and columns, its
// turn is measured again from its bars on the page, and its quarter turn set from that.
void MeasureLinearTurn(const GreyView& page, ZxFound& found, GreyImage& scratch);

// PDF417 symbols whose rows run neither along the page's rows nor up or down the page, about
// the regions of bars the page's probes find and the leaning columns of start and stop
// patterns its rows crossed (ReadZxPdf417Windows); adds those not in out yet.
void ReadPdf417AtAngles(const GreyPage& page, std::vector<ZxFound>& out, ReadingContext& context,
                        const std::vector<Pdf417Slant>& slanted = {});

// Columns of PDF417 patterns that lean further than this (degrees) are read at their own angle.
inline constexpr double kPdf417SlantDegrees = 3;

}  // namespace sv::vx
