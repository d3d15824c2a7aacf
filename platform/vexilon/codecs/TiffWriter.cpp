/*
 * Opens, copies and encodes TIFF pages through libtiff and turns its failures into raised errors.
 * A TiffHandle owns the open TIFF together with a State on the heap, which libtiff's callbacks
 * fill with messages and which Check reads to word an error. A page reaches an output either as
 * stored, where its tags are copied and then its raw strips or tiles, or encoded from a Raster,
 * where the tags are set before the strips are written; both end by writing the directory. Raw
 * copying works on the input's current directory, so GoToTiffPage comes first and
 * CanCopyTiffPageRaw decides whether to try. An output is finished with Close, because the
 * destructor reports nothing.
 */
#include "platform/vexilon/codecs/TiffWriter.h"

#include "foundation/SvError.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/FileBytesAt.h"
#include "platform/vexilon/codecs/JpegToTiff.h"
#include "foundation/RegularFile.h"
#include "platform/vexilon/codecs/Resolution.h"
#include "platform/vexilon/codecs/TiffReader.h"

#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace sv::vx {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// TiffHandle

struct TiffHandle::State {
    std::string name;
    // libtiff keeps the address of this string for as long as the file is open, which is why State
    // lives on the heap: moving a TiffHandle leaves the address unchanged.
    std::string lastError;
    // Stays empty for a handle from OpenMemory, which passes no place for it.
    std::string jpegWarning;
    // Create's file, and the errno of the first write the system refused; or where the caller's
    // I/O keeps it (OpenWith).
    int fd = -1;
    std::uint64_t pos = 0;  // where libtiff reads or writes next
    int refusedWrite = 0;
    // Null for Open and OpenMemory, where Check then has only libtiff's text to report. Create
    // points it at refusedWrite in the same State.
    const int* writeError = nullptr;

    // Closes the descriptor when FileClose has not run, as when libtiff refused to open the file;
    // FileClose leaves -1 here, so nothing is closed twice.
    ~State() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

// Create's I/O over the file's descriptor, keeping why a write failed: libtiff's own keeps
// nothing of it, and its message names only its own step ("Write error at scanline 0").
TiffHandle::State& StateOf(thandle_t h) { return *static_cast<TiffHandle::State*>(h); }

// Reads at pos, not at the descriptor's own offset. The position moves by what actually arrived,
// so it stays right after a short read, and a negative result reaches libtiff as its failure.
tmsize_t FileRead(thandle_t h, void* buf, tmsize_t size) {
    TiffHandle::State& state = StateOf(h);
    const ssize_t got = ReadAllAt(state.fd, static_cast<std::uint8_t*>(buf), static_cast<std::size_t>(size), state.pos);
    if (got > 0) state.pos += static_cast<std::uint64_t>(got);
    return static_cast<tmsize_t>(got);
}

// All or nothing: pos moves only when every byte was written, and -1 tells libtiff the step
// failed.
tmsize_t FileWrite(thandle_t h, void* buf, tmsize_t size) {
    TiffHandle::State& state = StateOf(h);
    int error = 0;
    if (!WriteAllAt(state.fd, static_cast<const std::uint8_t*>(buf), static_cast<std::size_t>(size), state.pos, error)) {
        // The first reason is kept, since later failures may merely follow from it.
        if (state.refusedWrite == 0) state.refusedWrite = error;
        return -1;
    }
    state.pos += static_cast<std::uint64_t>(size);
    return size;
}

toff_t FileSize(thandle_t h) {
    struct stat st {};
    return ::fstat(StateOf(h).fd, &st) == 0 ? static_cast<toff_t>(st.st_size) : 0;
}

// Moves only the number in State; the next read or write uses it. The sum is unsigned and wraps,
// so a negative offset works too: position 100 with -20 gives 80. Any whence other than SEEK_CUR
// and SEEK_END counts from the start.
toff_t FileSeek(thandle_t h, toff_t offset, int whence) {
    TiffHandle::State& state = StateOf(h);
    const std::uint64_t base = whence == SEEK_CUR ? state.pos : whence == SEEK_END ? FileSize(h) : 0;
    state.pos = base + offset;
    return state.pos;
}

// Called by libtiff from TIFFClose. Setting fd to -1 matters because the number may soon belong to
// another file, which ~State would otherwise close.
int FileClose(thandle_t h) {
    TiffHandle::State& state = StateOf(h);
    const int result = ::close(state.fd);
    state.fd = -1;
    return result;
}

// Returning 0 tells libtiff that the file cannot be mapped, so it goes through FileRead, and
// FileUnmap has nothing to undo.
int FileMap(thandle_t, void**, toff_t*) { return 0; }
void FileUnmap(thandle_t, void*, toff_t) {}

[[noreturn]] void RaiseWriteRefused(const std::string& name, int errnum) {
    RaiseVxError("Cannot write " + name + ": " + std::strerror(errnum));
}

}  // namespace

// Raises rather than returning an empty handle. Only reading goes through OpenRegularFile; with
// other modes libtiff opens the path itself, and its write errors are then known only by its own
// text.
TiffHandle TiffHandle::Open(const std::string& path, const char* mode) {
    TiffHandle h;
    h.state_ = std::make_unique<State>();
    h.state_->name = path;
    // The options are freed on return, while libtiff goes on writing to the strings they name;
    // those belong to State and live on with the handle.
    const TiffOpenOptionsPtr options = QuietTiffOptions(&h.state_->lastError, &h.state_->jpegWarning);
    if (mode[0] == 'r') {
        // A file read is opened only when it is a regular file (RegularFile.h); libtiff closes
        // the descriptor with the handle, not when it cannot open it.
        std::string why;
        const int fd = OpenRegularFile(path, why);
        if (fd < 0) RaiseVxError("Cannot open TIFF file " + path + ": " + why);
        h.tif_ = TIFFFdOpenExt(fd, path.c_str(), mode, options.get());
        if (!h.tif_) ::close(fd);
    } else {
        h.tif_ = TIFFOpenExt(path.c_str(), mode, options.get());
    }
    if (!h.tif_) {
        const std::string why = h.state_->lastError.empty() ? "not a TIFF file" : h.state_->lastError;
        RaiseVxError("Cannot open TIFF file " + path + ": " + why);
    }
    return h;
}

// The buffer stays the caller's and must outlive the handle, as libtiff reads from it or grows it
// until the close. release() passes the TIFF from the smart pointer to tif_, so it is closed once,
// by the handle.
TiffHandle TiffHandle::OpenMemory(std::vector<std::uint8_t>* buffer, const char* mode) {
    TiffHandle h;
    h.state_ = std::make_unique<State>();
    h.state_->name = "memory";
    h.tif_ = OpenTiffMemory(*buffer, mode, &h.state_->lastError).release();
    if (!h.tif_) RaiseVxError("Cannot open an in-memory TIFF: " + h.state_->lastError);
    return h;
}

// Empties or creates the file at path, while errors speak of name, so the two may differ. The
// descriptor must be in State before libtiff is called, because it writes the header through
// FileWrite while opening.
TiffHandle TiffHandle::Create(const std::string& path, const std::string& name) {
    TiffHandle h;
    h.state_ = std::make_unique<State>();
    State& state = *h.state_;
    state.name = name;
    state.writeError = &state.refusedWrite;
    // Opened for reading as well, since libtiff reads back parts of the file it is writing, for
    // instance to link a further directory to the earlier ones.
    state.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (state.fd < 0) RaiseWriteRefused(name, errno);
    const TiffOpenOptionsPtr options = QuietTiffOptions(&state.lastError, &state.jpegWarning);
    h.tif_ = TIFFClientOpenExt(path.c_str(), "w", &state, FileRead, FileWrite, FileSeek, FileClose, FileSize,
                               FileMap, FileUnmap, options.get());
    if (!h.tif_) {
        if (state.refusedWrite != 0) RaiseWriteRefused(name, state.refusedWrite);  // its header
        RaiseVxError("Cannot create TIFF file " + name + ": " + state.lastError);
    }
    return h;
}

// Leaves the opening to the caller's function, which has to hand the given options to libtiff for
// lastError to be filled. writeError may be null; otherwise Check reads through it later, so it
// must outlive the handle.
TiffHandle TiffHandle::OpenWith(const std::string& name, const std::function<TIFF*(TIFFOpenOptions*)>& open,
                                const int* writeError) {
    TiffHandle h;
    h.state_ = std::make_unique<State>();
    h.state_->name = name;
    h.state_->writeError = writeError;
    const TiffOpenOptionsPtr options = QuietTiffOptions(&h.state_->lastError, &h.state_->jpegWarning);
    h.tif_ = open(options.get());
    if (!h.tif_) {
        const std::string why = h.state_->lastError.empty() ? "not a TIFF file" : h.state_->lastError;
        RaiseVxError("Cannot open TIFF file " + name + ": " + why);
    }
    return h;
}

// Takes over the TIFF and its State together. The source is left with neither, so it can be
// destroyed or assigned to, but Name, LastError and Check would follow a null pointer.
TiffHandle::TiffHandle(TiffHandle&& o) noexcept : tif_(o.tif_), state_(std::move(o.state_)) { o.tif_ = nullptr; }

TiffHandle& TiffHandle::operator=(TiffHandle&& o) noexcept {
    if (this != &o) {
        // The old TIFF is closed while its State is still there, because closing may write through
        // the callbacks and report into its strings.
        if (tif_) TIFFClose(tif_);
        tif_ = o.tif_;
        state_ = std::move(o.state_);
        o.tif_ = nullptr;
    }
    return *this;
}

// Closes without looking at errors, so a failure in the last writes is lost here; writers call
// Close first. The body runs before state_ is destroyed, which the callbacks rely on.
TiffHandle::~TiffHandle() {
    if (tif_) TIFFClose(tif_);
}

const std::string& TiffHandle::Name() const { return state_->name; }
const std::string& TiffHandle::LastError() const { return state_->lastError; }
// Clears libtiff's text only. A refused write stays recorded, so a later failed Check still names
// it.
void TiffHandle::ForgetError() { state_->lastError.clear(); }
const std::string& TiffHandle::JpegWarning() const { return state_->jpegWarning; }
// A warning is captured only while the string is empty, so it has to be cleared before another one
// can be noticed.
void TiffHandle::ForgetJpegWarning() { state_->jpegWarning.clear(); }

void TiffHandle::Check(bool ok, const std::string& what) const {
    if (ok) return;
    // The system's reason, where it refused a write (a full disk), rather than libtiff's step.
    if (state_->writeError && *state_->writeError != 0) RaiseWriteRefused(state_->name, *state_->writeError);
    std::string text = what + " (" + state_->name + ")";
    if (!state_->lastError.empty()) text += ": " + state_->lastError;
    RaiseVxError(text);
}

// TIFFClose returns nothing, so failure is recognised by the text libtiff leaves: lastError is
// emptied first, to keep an older message from counting, and examined after the close. tif_ is
// reset before Check may raise, so the destructor does not close again. A second call does
// nothing.
void TiffHandle::Close() {
    if (!tif_) return;
    state_->lastError.clear();
    TIFFFlush(tif_);
    TIFFClose(tif_);
    tif_ = nullptr;
    Check(state_->lastError.empty(), "Cannot finish writing TIFF file");
}

// ---------------------------------------------------------------------------
// Counting and raw copying

namespace {

// Codes outside the list, old-style JPEG among them, answer false, and CanCopyTiffPageRaw then
// turns the page down.
bool CompressionCanBeWritten(std::uint16_t c) {
    switch (c) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_JPEG:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return true;
    default:
        return false;
    }
}

// T has to be the exact type libtiff stores for the tag: TIFFGetField takes untyped arguments and
// writes through the pointer without checking its width. A tag that is absent is not set, so the
// output keeps its default.
template <typename T>
void CopyScalar(TIFF* in, TIFF* out, ttag_t tag) {
    T v{};
    if (TIFFGetField(in, tag, &v)) TIFFSetField(out, tag, v);
}

void CopyString(TIFF* in, TIFF* out, ttag_t tag) {
    const char* s = nullptr;
    if (TIFFGetField(in, tag, &s) && s) TIFFSetField(out, tag, s);
}

void CopyCountedBytes(TIFF* in, TIFF* out, ttag_t tag) {
    std::uint32_t n = 0;
    void* data = nullptr;
    if (TIFFGetField(in, tag, &n, &data) && data && n > 0) TIFFSetField(out, tag, n, data);
}

template <typename T>
void CopyPair(TIFF* in, TIFF* out, ttag_t tag) {
    T a{}, b{};
    if (TIFFGetField(in, tag, &a, &b)) TIFFSetField(out, tag, a, b);
}

// No length is passed, because libtiff knows it from the tag, such as two floats for a white point
// and six for the primary chromaticities.
void CopyFloats(TIFF* in, TIFF* out, ttag_t tag) {
    float* v = nullptr;
    if (TIFFGetField(in, tag, &v) && v) TIFFSetField(out, tag, v);
}

// libtiff takes one curve or three, depending on the number of colour samples without the extra
// ones. RGB with 3 samples and none extra passes three; grey with 1 sample passes one.
void CopyTransferFunction(TIFF* in, TIFF* out) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(in, TIFFTAG_TRANSFERFUNCTION, &r, &g, &b) || !r) return;
    std::uint16_t spp = 1, extra = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    if (spp - extra > 1 && g && b) TIFFSetField(out, TIFFTAG_TRANSFERFUNCTION, r, g, b);
    else TIFFSetField(out, TIFFTAG_TRANSFERFUNCTION, r);
}

// Tags of the directory kept in libtiff's custom list (private and other tags it has no
// member for): copied as they are, the output told about those it does not know.
void CopyCustomTags(TIFF* in, TIFF* out) {
    const int n = TIFFGetTagListCount(in);
    for (int i = 0; i < n; ++i) {
        const auto tag = static_cast<ttag_t>(TIFFGetTagListEntry(in, i));
        const TIFFField* field = TIFFFieldWithTag(in, tag);
        // These tags hold offsets of other directories in the input file, which would point at
        // unrelated bytes in the output.
        if (!field || tag == TIFFTAG_SUBIFD || tag == TIFFTAG_EXIFIFD || tag == TIFFTAG_GPSIFD) continue;
        if (!TIFFFieldWithTag(out, tag)) {
            // TIFFFieldInfo's name is not const; libtiff copies it.
            std::string name = TIFFFieldName(field);
            const TIFFFieldInfo info = {tag,
                                        static_cast<short>(TIFFFieldReadCount(field)),
                                        static_cast<short>(TIFFFieldWriteCount(field)),
                                        TIFFFieldDataType(field),
                                        FIELD_CUSTOM,
                                        1,
                                        static_cast<unsigned char>(TIFFFieldPassCount(field)),
                                        name.data()};
            // A non-zero result means libtiff did not take the definition; setting the tag would
            // then fail, so it is skipped.
            if (TIFFMergeFieldInfo(out, &info, 1) != 0) continue;
        }
        if (TIFFFieldPassCount(field)) {
            void* data = nullptr;
            // The count's width follows from the definition: TIFF_VARIABLE2 makes libtiff write 32
            // bits, otherwise 16. Reading into the wrong one would overwrite memory or give a
            // wrong count.
            if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
                std::uint32_t count = 0;
                if (TIFFGetField(in, tag, &count, &data) && data) TIFFSetField(out, tag, count, data);
            } else {
                std::uint16_t count = 0;
                if (TIFFGetField(in, tag, &count, &data) && data) TIFFSetField(out, tag, count, data);
            }
        } else if (TIFFFieldDataType(field) == TIFF_ASCII) {
            CopyString(in, out, tag);
        }
    }
}

// Describes the output page before any data is written. The order matters, since libtiff accepts
// some tags, or knows the length of their values, only once others are set.
void CopyPageTags(TIFF* in, TIFF* out) {
    for (ttag_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP, TIFFTAG_TILEWIDTH,
                       TIFFTAG_TILELENGTH, TIFFTAG_SUBFILETYPE, TIFFTAG_BADFAXLINES, TIFFTAG_CONSECUTIVEBADFAXLINES}) {
        CopyScalar<std::uint32_t>(in, out, tag);
    }
    // Compression stands before the predictor because libtiff knows the predictor tag only after
    // its codec has been chosen.
    for (ttag_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC,
                       TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_PLANARCONFIG, TIFFTAG_RESOLUTIONUNIT,
                       TIFFTAG_PREDICTOR, TIFFTAG_SAMPLEFORMAT, TIFFTAG_INKSET, TIFFTAG_THRESHHOLDING,
                       TIFFTAG_YCBCRPOSITIONING, TIFFTAG_MINSAMPLEVALUE, TIFFTAG_MAXSAMPLEVALUE,
                       TIFFTAG_CLEANFAXDATA}) {
        CopyScalar<std::uint16_t>(in, out, tag);
    }
    // CCITT options only exist once the compression is set.
    CopyScalar<std::uint32_t>(in, out, TIFFTAG_GROUP3OPTIONS);
    CopyScalar<std::uint32_t>(in, out, TIFFTAG_GROUP4OPTIONS);
    // A resolution no page can have is left out, as the reader leaves it out: a copied page
    // states no size another program would take for real.
    std::uint16_t unit = RESUNIT_INCH;
    // Without a unit tag the value stays inches, the TIFF default, so the resolutions below are
    // judged in the right unit.
    TIFFGetField(in, TIFFTAG_RESOLUTIONUNIT, &unit);
    for (ttag_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) {
        float value = 0;
        if (TIFFGetField(in, tag, &value) && DpiFromTiff(value, unit) != 0) TIFFSetField(out, tag, value);
    }
    for (ttag_t tag : {TIFFTAG_XPOSITION, TIFFTAG_YPOSITION}) CopyScalar<float>(in, out, tag);
    for (ttag_t tag : {TIFFTAG_PAGENUMBER, TIFFTAG_HALFTONEHINTS, TIFFTAG_DOTRANGE}) CopyPair<std::uint16_t>(in, out, tag);
    for (ttag_t tag : {TIFFTAG_WHITEPOINT, TIFFTAG_PRIMARYCHROMATICITIES, TIFFTAG_REFERENCEBLACKWHITE}) {
        CopyFloats(in, out, tag);
    }
    for (ttag_t tag : {TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION,
                       TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_PAGENAME, TIFFTAG_ARTIST, TIFFTAG_HOSTCOMPUTER,
                       TIFFTAG_COPYRIGHT, TIFFTAG_TARGETPRINTER}) {
        CopyString(in, out, tag);
    }
    // Stored JPEG strips may leave out their quantisation and Huffman tables and rely on this tag;
    // without it such a copied page could not be decoded.
    CopyCountedBytes(in, out, TIFFTAG_JPEGTABLES);
    CopyCountedBytes(in, out, TIFFTAG_ICCPROFILE);
    CopyTransferFunction(in, out);
    CopyCustomTags(in, out);

    std::uint16_t bps = 0;
    TIFFGetField(in, TIFFTAG_BITSPERSAMPLE, &bps);
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // Each of the three tables has 2 to the power of bps entries, 256 for 8 bits, so the depth is
    // limited to 1 to 16 and must already be set in the output.
    if (bps > 0 && bps <= 16 && TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue)) {
        TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
    }
    std::uint16_t nExtra = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &nExtra, &extra) && nExtra > 0) {
        TIFFSetField(out, TIFFTAG_EXTRASAMPLES, nExtra, extra);
    }
    std::uint16_t sub1 = 0, sub2 = 0;
    // The bytes of a stored YCbCr strip are laid out by these two factors, so the output has to
    // state the same ones.
    if (TIFFGetField(in, TIFFTAG_YCBCRSUBSAMPLING, &sub1, &sub2)) TIFFSetField(out, TIFFTAG_YCBCRSUBSAMPLING, sub1, sub2);
}

std::uint32_t ChunkCount(TIFF* tif) {
    return TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
}

// Returns 0 when the directory has no byte counts, which callers treat like an empty chunk. i must
// be below ChunkCount; it is not checked here.
std::uint64_t ChunkByteCount(TIFF* tif, std::uint32_t i) {
    const std::uint64_t* counts = nullptr;
    const ttag_t tag = TIFFIsTiled(tif) ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
    if (!TIFFGetField(tif, tag, &counts) || !counts) return 0;
    return counts[i];
}

}  // namespace

// Pages count from 1 and libtiff's directories from 0. Going from page 4 to 5, the current
// directory is 3, equal to 5 - 2, so one step along the chain is enough; other moves, and page 1,
// go through TIFFSetDirectory.
void GoToTiffPage(TiffHandle& in, int page) {
    TIFF* t = in.get();
    const bool next = page >= 2 && TIFFCurrentDirectory(t) == static_cast<tdir_t>(page - 2);
    const int ok = next ? TIFFReadDirectory(t) : TIFFSetDirectory(t, static_cast<tdir_t>(page - 1));
    in.Check(ok == 1, "Cannot read page " + std::to_string(page));
}

// Most strips or tiles of a page copied as stored: copying them one by one costs a few microseconds
// each, so a page of a million one-row strips is decoded (in less than half that time) and
// encoded anew instead.
constexpr std::uint32_t kMaxChunksCopiedAsStored = 65536;

// Judges the current directory without reading pixel data. The codec must also be built into this
// libtiff, as the output has to accept the compression tag.
bool CanCopyTiffPageRaw(TiffHandle& in) {
    TIFF* t = in.get();
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    if (!CompressionCanBeWritten(compression) || !TIFFIsCODECConfigured(compression)) return false;
    const std::uint32_t n = ChunkCount(t);
    if (n == 0 || n > kMaxChunksCopiedAsStored) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        // A strip or tile with no stored bytes would make CopyTiffPageRaw raise halfway through
        // the page, so it is ruled out beforehand.
        if (ChunkByteCount(t, i) == 0) return false;
    }
    return true;
}

// Strips or tiles copied between two asks of the budget's time.
constexpr std::uint32_t kChunksBetweenChecks = 64;

void CopyTiffPageRaw(TiffHandle& in, TiffHandle& out) {
    PageBudget budget;
    CopyTiffPageRaw(in, out, budget);
}

// Copies the current directory of in as a new page of out, byte for byte. Since nothing is encoded
// again, the output's tags must describe exactly the stored form: compression, bit order and strip
// or tile size. When it raises partway, out is left with an unfinished page.
void CopyTiffPageRaw(TiffHandle& in, TiffHandle& out, PageBudget& budget) {
    TIFF* src = in.get();
    TIFF* dst = out.get();
    CopyPageTags(src, dst);
    const bool tiled = TIFFIsTiled(src);
    const std::uint32_t n = ChunkCount(src);
    std::vector<std::uint8_t> buf;
    const PageBudget::Work work(budget);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Asked at chunk 0, 64, 128 and so on, so a budget already used up stops the copy before
        // anything is read.
        if (i % kChunksBetweenChecks == 0) budget.Check("copying", in.Name());
        const std::uint64_t size = ChunkByteCount(src, i);
        // A byte count larger than the file is a damaged directory, not a reason to allocate gigabytes.
        in.Check(size > 0 && size <= static_cast<std::uint64_t>(TIFFGetSizeProc(src)(TIFFClientdata(src))),
                 "Damaged strip in TIFF page");
        buf.resize(static_cast<std::size_t>(size));
        const tmsize_t got = tiled ? TIFFReadRawTile(src, i, buf.data(), static_cast<tmsize_t>(size))
                                   : TIFFReadRawStrip(src, i, buf.data(), static_cast<tmsize_t>(size));
        in.Check(got == static_cast<tmsize_t>(size), "Cannot read TIFF page data");
        const tmsize_t put = tiled ? TIFFWriteRawTile(dst, i, buf.data(), got) : TIFFWriteRawStrip(dst, i, buf.data(), got);
        out.Check(put == got, "Cannot write TIFF page data");
    }
    out.Check(TIFFWriteDirectory(dst) == 1, "Cannot write TIFF page");
}

// ---------------------------------------------------------------------------
// Encoding new pages

namespace {

bool IsBilevelCompression(std::uint16_t c) {
    return c == COMPRESSION_CCITTRLE || c == COMPRESSION_CCITTFAX3 || c == COMPRESSION_CCITTFAX4;
}

// Without a usable resolution the tags are left out altogether instead of stating a made-up one.
void SetResolution(TIFF* out, const Raster& page) {
    const PageDpi dpi = SanePageDpi(page.xDpi, page.yDpi);
    if (dpi.x == 0) return;
    TIFFSetField(out, TIFFTAG_XRESOLUTION, static_cast<float>(dpi.x));
    TIFFSetField(out, TIFFTAG_YRESOLUTION, static_cast<float>(dpi.y));
    TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

// Rows may be padded, so a stride above the minimum passes, but the data must cover height full
// strides, because EncodeRaster copies rows without further checks.
void CheckRaster(const Raster& page) {
    const bool ok = !page.Empty() && (page.bitsPerPixel == 1 || page.bitsPerPixel == 8 || page.bitsPerPixel == 24) &&
                    page.stride >= Raster::StrideFor(page.width, page.bitsPerPixel) &&
                    page.data.size() >= page.stride * static_cast<std::size_t>(page.height);
    if (!ok) RaiseVxError("No valid page to write");
}

// The compression is a wish: one that does not suit the page's depth, or that this libtiff lacks,
// is replaced by G4 for 1-bit pages and LZW for others.
void EncodeRaster(TiffHandle& out, const Raster& page, std::uint16_t compression, const WriteOptions& options) {
    CheckRaster(page);
    TIFF* t = out.get();
    const bool bw = page.bitsPerPixel == 1;
    if (bw && compression == COMPRESSION_JPEG) compression = COMPRESSION_CCITTFAX4;
    if (!bw && IsBilevelCompression(compression)) compression = COMPRESSION_LZW;
    if (!TIFFIsCODECConfigured(compression)) compression = bw ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;

    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bw ? 1 : 8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(page.bitsPerPixel == 24 ? 3 : 1));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Set before the quality, colour mode and predictor, which libtiff accepts only once the codec
    // is chosen.
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    const bool jpeg = compression == COMPRESSION_JPEG;
    if (bw) {
        // The rows are written unchanged, so a set bit of a 1-bit Raster means black.
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    } else if (page.bitsPerPixel == 8) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    }
    if (jpeg) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(options.jpegQuality, 1, 100));
        // The file holds YCbCr while the strips passed in stay RGB; this setting makes libtiff
        // convert between them.
        if (page.bitsPerPixel == 24) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (!bw && (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
                compression == COMPRESSION_DEFLATE)) {
        // Stores each sample as the difference from its left neighbour, so 100, 101, 103 becomes
        // 100, 1, 2, which these codecs pack better. It does not apply to 1-bit samples.
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    SetResolution(t, page);

    // Bilevel pages are one strip (one G4 stream, which a PDF can take as it is);
    // others are strips of about 64 KB, a multiple of 16 rows for JPEG.
    const std::size_t stride = Raster::StrideFor(page.width, page.bitsPerPixel);
    std::uint32_t rows = static_cast<std::uint32_t>(page.height);
    if (!bw || !IsBilevelCompression(compression)) {
        // A stride of 3000 bytes gives 65536 / 3000 = 21 rows, which JPEG rounds down to 16. A
        // stride above 65536 would give 0 and is raised to 1, or to 16 for JPEG; the page's height
        // caps the result.
        rows = static_cast<std::uint32_t>(std::max<std::size_t>(1, 65536 / std::max<std::size_t>(1, stride)));
        if (jpeg) rows = std::max<std::uint32_t>(16, rows / 16 * 16);
        rows = std::min(rows, static_cast<std::uint32_t>(page.height));
    }
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);

    std::vector<std::uint8_t> strip;
    // y is the first row and s the number of a strip. The last strip may be shorter: 100 rows in
    // strips of 21 make four full ones and one of 16.
    for (std::uint32_t y = 0, s = 0; y < static_cast<std::uint32_t>(page.height); y += rows, ++s) {
        const std::uint32_t n = std::min(rows, static_cast<std::uint32_t>(page.height) - y);
        strip.resize(stride * n);
        for (std::uint32_t r = 0; r < n; ++r) {
            // Copied row by row because page.stride may exceed the written stride, and because
            // libtiff may change the buffer it encodes from.
            std::memcpy(strip.data() + r * stride, page.Row(static_cast<int>(y + r)), stride);
        }
        out.Check(TIFFWriteEncodedStrip(t, s, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0,
                  "Cannot encode TIFF page");
    }
    out.Check(TIFFWriteDirectory(t) == 1, "Cannot write TIFF page");
}

std::uint16_t CompressionFor(const Raster& page, const WriteOptions& options) {
    return page.bitsPerPixel == 1 ? options.tiffCompressionBw : options.tiffCompressionColor;
}

}  // namespace

// A JPEG source with its bytes at hand is first offered to WriteJpegAsTiffPage, which leaves the
// Raster unused. If that returns false, the Raster is encoded as JPEG whatever compression the
// options name. Other pages follow the options by depth.
void WriteTiffPage(TiffHandle& out, const Raster& page, const PageSource* source, const WriteOptions& options) {
    if (source && source->format == "JPEG" && source->jpegBytes) {
        if (WriteJpegAsTiffPage(out, *source->jpegBytes)) return;
        EncodeRaster(out, page, COMPRESSION_JPEG, options);
        return;
    }
    EncodeRaster(out, page, CompressionFor(page, options), options);
}

// Gets the bare G4 stream by writing a one-page TIFF in memory and reading its first strip back
// undecoded. This depends on EncodeRaster putting a bilevel page into a single strip; with more,
// the result would hold only the top of the page.
std::vector<std::uint8_t> EncodeG4(const Raster& page) {
    CheckRaster(page);
    if (page.bitsPerPixel != 1) RaiseVxError("G4 needs a black-and-white page");
    std::vector<std::uint8_t> file;
    {
        // The inner scope ends the writing handle before the same bytes are opened for reading,
        // and Close raises if they could not be completed.
        TiffHandle mem = TiffHandle::OpenMemory(&file, "w");
        WriteOptions g4;
        EncodeRaster(mem, page, COMPRESSION_CCITTFAX4, g4);
        mem.Close();
    }
    std::vector<std::uint8_t> strip;
    TiffHandle mem = TiffHandle::OpenMemory(&file, "r");
    const std::uint64_t size = ChunkByteCount(mem.get(), 0);
    strip.resize(static_cast<std::size_t>(size));
    mem.Check(TIFFReadRawStrip(mem.get(), 0, strip.data(), static_cast<tmsize_t>(size)) == static_cast<tmsize_t>(size),
              "Cannot read G4 data");
    return strip;
}

// ---------------------------------------------------------------------------
// Whole-file operations

void CheckPageRange(int first, int count, int pages, const std::string& path) {
    // The last test subtracts instead of adding first and count, which could overflow. With 10
    // pages and first 8, up to 10 - 8 + 1 = 3 pages pass. A file of 0 pages fails for every first.
    if (first < 1 || count < 1 || first > pages || count > pages - first + 1) {
        RaiseVxError("Page range " + std::to_string(first) + " + " + std::to_string(count) + " is outside the " +
                     std::to_string(pages) + " pages of " + path);
    }
}

}  // namespace sv::vx
