// A TIFF file grown in place: new pages go after its old end through libtiff, and the link
// from the old last page to the first new one is held back. Commit checks the new pages,
// syncs them, then writes the link and syncs again. The old pages are only counted along
// their chain (a small read each), so an append costs what its own pages cost, however long
// the file. Anything short of the last write (a failed write,
// a refused page, Abandon, the destructor) cuts the file back to its old length: its bytes and
// pages are as they were.
#pragma once

#include "platform/vexilon/codecs/PageAppendOptions.h"
#include "platform/vexilon/codecs/TiffWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sv::vx {

class TiffAppendFile {
public:
    // Opens an existing TIFF file for appending. Raises when it cannot be opened for writing,
    // is not a TIFF file or its chain of pages is damaged (cut, looping).
    explicit TiffAppendFile(const std::string& path);
    ~TiffAppendFile();  // abandons unless committed
    TiffAppendFile(const TiffAppendFile&) = delete;
    TiffAppendFile& operator=(const TiffAppendFile&) = delete;

    // The pages the file held when opened.
    int Pages() const { return pages_; }
    // The file's length when opened, and where Commit writes the link to the new pages (the
    // bytes there, LinkSize() of them, are the old last page's link): cutting the file back to
    // OldLength() and laying those bytes back makes it what it was, also after Commit.
    std::uint64_t OldLength() const;
    std::uint64_t LinkOffset() const;
    std::size_t LinkSize() const;
    // The handle new pages are written through (libtiff's append mode).
    TiffHandle& Out();
    // Finishes the pages written through Out, checks that they are `added` pages the component
    // can open, and links them in (see above). Raises on any failure; the
    // file is then as it was.
    void Commit(int added, const BeforeLastStep& beforeLastStep = {});
    // Cuts the file back to its old length. Later calls raise.
    void Abandon();

    struct Io;

private:
    void CountPages();
    void VerifyAppended(int added);

    std::string path_;
    int pages_ = 0;
    std::unique_ptr<Io> io_;
    std::unique_ptr<TiffHandle> out_;
    bool done_ = false;
};

// Takes the pages whose directories lie in one of the byte ranges [from, to) out of the chain of
// pages of the TIFF file (those a writer appended there; the pages of other writers, also those
// between the ranges, stay): each link that names such a page is made to name the first page
// after them. Their bytes stay, named by nothing, and the file grows by two bytes (its length is no
// longer the one another writer's record of it notes). Returns the pages taken out (0: none in the
// chain, and nothing is written); raises when the file cannot be read or written, is not a TIFF
// file, or its chain is damaged.
struct ByteRange {
    std::uint64_t from = 0, to = 0;
};
int UnlinkPagesWithin(const std::string& path, const std::vector<ByteRange>& ranges);

}  // namespace sv::vx
