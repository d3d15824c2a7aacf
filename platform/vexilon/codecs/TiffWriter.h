// TIFF output: pages copied from TIFF files keep their compressed strips or tiles
// and tags untouched; new pages are encoded from a Raster (CCITT G4 for 1 bit,
// LZW otherwise, JPEG for pages that came from JPEG files, or as WriteOptions say).
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/PageAppendOptions.h"
#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/Raster.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct tiff TIFF;
typedef struct TIFFOpenOptions TIFFOpenOptions;

namespace sv::vx {

// An open libtiff handle whose errors and warnings are collected, never printed
// (QuietTiffOptions); pages that cannot be passed through decode with
// DecodeTiffDirectory(handle.get(), handle.Name(), &handle.LastError()).
// Failures become SvErrors that carry libtiff's own message.
class TiffHandle {
public:
    // mode as for TIFFOpen ("r", "w", "a"). Throws SvError when the file cannot be opened.
    static TiffHandle Open(const std::string& path, const char* mode);
    // A new TIFF file at `path` (made empty) to write, whose errors name `name` instead (a
    // document built in a temporary file names the document). A write the system refuses (a
    // full disk) fails as "Cannot write <name>: <the system's reason>".
    static TiffHandle Create(const std::string& path, const std::string& name);
    // A TIFF held in memory (write mode "w"); Close() leaves the bytes in *buffer.
    static TiffHandle OpenMemory(std::vector<std::uint8_t>* buffer, const char* mode);
    // A TIFF that `open` opens (e.g. with TIFFClientOpenExt over the caller's I/O) with the
    // options given, which capture libtiff's messages into this handle. Throws SvError when
    // `open` answers null. `writeError`, when given, is where that I/O keeps the errno of a write
    // the system refused (0 while none was): a step that fails then fails as Create's do.
    static TiffHandle OpenWith(const std::string& name, const std::function<TIFF*(TIFFOpenOptions*)>& open,
                               const int* writeError = nullptr);

    TiffHandle(TiffHandle&&) noexcept;
    TiffHandle& operator=(TiffHandle&&) noexcept;
    ~TiffHandle();

    TIFF* get() const { return tif_; }
    const std::string& Name() const;
    const std::string& LastError() const;
    // Forgets the last error, so that a step can tell whether it raised one.
    void ForgetError();
    // The first of libjpeg's warnings (corrupt JPEG data read past) since the handle was
    // opened or ForgetJpegWarning was called; empty when there was none.
    const std::string& JpegWarning() const;
    void ForgetJpegWarning();
    // Throws SvError "<what> (<name>): <libtiff message>" when ok is false, or "Cannot write
    // <name>: <the system's reason>" when a write of the handle's I/O was refused.
    void Check(bool ok, const std::string& what) const;
    // Flushes and closes; throws when the last writes failed.
    void Close();

    struct State;

private:
    TiffHandle() = default;
    TIFF* tif_ = nullptr;
    std::unique_ptr<State> state_;
};

// Makes 1-based `page` the current page of `in`, reading on from the current page
// when it is the next one (no walk from the first page). Throws SvError.
void GoToTiffPage(TiffHandle& in, int page);

// Whether the current page of `in` can be copied as stored (its compression is one
// that libtiff can also write, no strip or tile is missing, and there are no more than
// 65536 of them: a page of more is decoded and encoded anew).
bool CanCopyTiffPageRaw(TiffHandle& in);

// Copies the current page of `in` as a new page of `out`: its tags and its raw strips or
// tiles, byte for byte, within a page's budget (PageBudget.h), asked every few strips: a page of
// a million one-row strips is refused part way rather than copied for seconds.
void CopyTiffPageRaw(TiffHandle& in, TiffHandle& out);
void CopyTiffPageRaw(TiffHandle& in, TiffHandle& out, PageBudget& budget);

// Encodes `page` as a new page of `out`. A page that came straight from a JPEG file
// is stored as that JPEG data when the TIFF format allows it.
void WriteTiffPage(TiffHandle& out, const Raster& page, const PageSource* source, const WriteOptions& options);

// Checks a 1-based page range against a file's page count; throws SvError.
void CheckPageRange(int first, int count, int pages, const std::string& path);

// A 1-bit page as one CCITT G4 stream (MSB first, 1 = black), as a PDF
// /CCITTFaxDecode image with K -1 takes it.
std::vector<std::uint8_t> EncodeG4(const Raster& page);

}  // namespace sv::vx
