// A PDF file as qpdf reads it, through a buffer of its own: qpdf asks where it stands and seeks
// back before and after every token, which through a standard file costs a system call each (a
// page with an array of a million numbers made a million calls); here they cost none.
#pragma once

#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>

#include <string>
#include <vector>

namespace sv::vx {

class PdfFileSource final : public InputSource {
public:
    // Opens the file; throws std::runtime_error when it cannot be opened.
    explicit PdfFileSource(const std::string& path);
    ~PdfFileSource() override;
    PdfFileSource(const PdfFileSource&) = delete;
    PdfFileSource& operator=(const PdfFileSource&) = delete;

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override;
    qpdf_offset_t tell() override;
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override;
    size_t read(char* into, size_t length) override;
    void unreadCh(char ch) override;

private:
    // Makes the block hold the bytes from `at` on; false at the end of the file.
    bool Load(qpdf_offset_t at);

    int fd_ = -1;
    std::string name_;
    qpdf_offset_t size_ = 0;
    qpdf_offset_t pos_ = 0;
    std::vector<char> block_;
    qpdf_offset_t blockStart_ = 0;
    qpdf_offset_t blockLength_ = 0;
};

// Has qpdf read the file through a PdfFileSource (warnings kept off the terminal); throws what
// qpdf throws for a file it cannot read.
void ReadPdfWithQpdf(QPDF& pdf, const std::string& path);

}  // namespace sv::vx
