#pragma once
// Fax page files: multi-page bilevel TIFF (G3/G4) read and written through libtiff, a page at a
// time.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

typedef struct tiff TIFF;

namespace calvora::faxengine {

// Lines per inch of the standard and the fine fax resolution.
constexpr float kStandardLpi = 98.0f;
constexpr float kFineLpi = 196.0f;

// One black-and-white page in memory: rows of packed pixels, the leftmost in the highest bit of a
// row's first byte, a set bit black.
struct FaxPage {
    int width = 0;
    int rows = 0;
    float xres = 204.0f;   // dots per inch
    float yres = kFineLpi; // lines per inch
    std::vector<uint8_t> bits;

    FaxPage() = default;
    FaxPage(int width, int rows, float yres);
    int stride() const { return (width + 7) / 8; }
    uint8_t* row(int y) { return bits.data() + size_t(y) * size_t(stride()); }
    const uint8_t* row(int y) const { return bits.data() + size_t(y) * size_t(stride()); }
    bool black(int x, int y) const { return row(y)[x >> 3] & (0x80 >> (x & 7)); }
};

// The page at `lpi` lines per inch: a page of the other fax resolution loses every second row or
// has each row twice, so it keeps its height on paper. A page already at `lpi` comes back as it is.
FaxPage AtResolution(const FaxPage& page, float lpi);

// Reads the pages of a TIFF file one after the other.
class FaxPageReader {
public:
    explicit FaxPageReader(const QString& fsPath);
    ~FaxPageReader();
    FaxPageReader(const FaxPageReader&) = delete;
    FaxPageReader& operator=(const FaxPageReader&) = delete;

    bool isOpen() const { return m_tiff; }
    // The next page; false at the end (`error` empty) or for a page that is no fax page (with the
    // reason: not black and white, not of a fax width, unreadable).
    bool next(FaxPage* page, QString* error);

private:
    QString m_path;
    TIFF* m_tiff = nullptr;
    int m_page = 0;
    bool m_done = false;
};

// Writes a G3 fax TIFF of a known number of pages, each with its page number.
class FaxPageWriter {
public:
    FaxPageWriter(const QString& fsPath, int pages);
    ~FaxPageWriter();
    FaxPageWriter(const FaxPageWriter&) = delete;
    FaxPageWriter& operator=(const FaxPageWriter&) = delete;

    bool isOpen() const { return m_tiff; }
    bool write(const FaxPage& page);
    // Completes the file; false when it could not be written whole.
    bool close();

private:
    TIFF* m_tiff = nullptr;
    int m_pages;
    int m_written = 0;
    bool m_failed = false;
};

// Number of pages of a TIFF file; 0 when it cannot be read.
int TiffPageCount(const QString& fsPath);

// Checks a fax file that comes from outside before its pages are decoded: at most `maxPages`
// pages, each of a fax width and at most `maxRows` rows long. Reads the page headers only.
bool CheckFaxPageLimits(const QString& fsPath, int maxPages, int maxRows, QString* error);
// Pages of all the files; 0 with the reason when one is not a readable TIFF file.
int CountFaxPages(const QStringList& fsPaths, QString* error);
// Hands every page of the files, in order, to `take`. False at a page that is no fax page (with
// the reason) or one that `take` refused (reason left empty).
bool ForEachFaxPage(const QStringList& fsPaths, const std::function<bool(FaxPage&)>& take, QString* error);

// Writes every page of the files, in order, into one G3 fax TIFF with page numbers, keeping each
// page's size and resolution. Refuses (with a reason) a file that cannot be read or a page that is
// not bilevel or not of a fax width; the output is then not left behind.
bool JoinFaxPages(const QStringList& fsPaths, const QString& outFsPath, QString* error);

} // namespace calvora::faxengine
