/*
 * Reads and writes bilevel fax pages in TIFF files through a libtiff that is loaded on first use,
 * and builds whole-file operations on top of that. Every handle comes from Open(). FaxPageReader
 * walks a file's directories one page at a time and turns each into a FaxPage in which a set bit
 * is black. FaxPageWriter appends FaxPages as Group 3 directories that carry page numbers, so
 * JoinFaxPages counts all pages before it writes any. CheckFaxPageLimits reads page headers only,
 * and AtResolution converts rows between standard and fine in memory.
 */
#include "platform/faxengine/FaxPages.h"

#include "base/RegularFile.h"
#include "platform/loader/OpenedOnFirstUse.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <tiffio.h>
#include <unistd.h>

namespace calvora {

// clang-format off
#define CALVORA_TIFF_FUNCTIONS(X) \
    X(TIFFFdOpen) \
    X(TIFFClose) \
    X(TIFFSetErrorHandler) \
    X(TIFFSetWarningHandler) \
    X(TIFFGetField) \
    X(TIFFGetFieldDefaulted) \
    X(TIFFSetField) \
    X(TIFFScanlineSize) \
    X(TIFFReadScanline) \
    X(TIFFWriteScanline) \
    X(TIFFReadDirectory) \
    X(TIFFWriteDirectory) \
    X(TIFFNumberOfDirectories)
// clang-format on
namespace {
// Defines the table with one member for each libtiff name in the list above; the calls written as
// api->TIFF...(...) below go through it.
CALVORA_LAZY_TABLE(TiffApi, CALVORA_TIFF_FUNCTIONS)
} // namespace
// Opened with the first page read or written; every TIFF handle comes from Open(), so the
// functions on a handle find the library open.
CALVORA_LAZY_OPEN(TiffApi, libTiff, CALVORA_TIFF_FUNCTIONS, Tiff, CALVORA_LIBRARY_TIFF, "TIFF")

} // namespace calvora

namespace calvora::faxengine {

namespace {

// Widths a fax page may have at 204 dpi: A4, B4 and A3.
bool IsFaxWidth(uint32_t width) {
    // Only these exact pixel counts pass; a page 1700 pixels wide is refused by the reader and by
    // the limit check alike.
    return width == 1728 || width == 2048 || width == 2432;
}

// Null when the file cannot be opened, or the library (the error output says why). "r" reads, "w"
// writes anew; only a regular file, never through a link.
TIFF* Open(const QString& fsPath, const char* mode) {
    // Null when the library could not be loaded; OpenError then reports the loader's error instead
    // of blaming the file.
    const TiffApi* api = libTiff();
    if (!api)
        return nullptr;
    // libtiff reports problems on stderr by default; the callers report them their own way.
    api->TIFFSetErrorHandler(nullptr);
    api->TIFFSetWarningHandler(nullptr);
    // Writing opens read-write and creates or truncates the file, so an earlier output leaves no
    // pages behind; reading opens read-only.
    const int fd = OpenRegularDescriptor(fsPath, mode[0] == 'w' ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY);
    if (fd < 0)
        return nullptr;
    // The handle owns the descriptor from here on: TIFFClose closes it.
    TIFF* tiff = api->TIFFFdOpen(fd, QFile::encodeName(fsPath).constData(), mode);
    if (!tiff)
        ::close(fd);
    return tiff;
}

// Why a TIFF file could not be opened: the library, or the file itself (`what` names it).
QString OpenError(const QString& what) {
    // Which reason applies is decided by whether libtiff loads: if it does, the file itself is at
    // fault.
    return libTiff() ? what + QStringLiteral(" is not a readable TIFF file") : libTiffLibrary().error();
}

// The fax resolution a page's lines per inch stand for: standard, fine or superfine.
float NominalLpi(float lpi) {
    // The bounds lie midway between nominal values: 147 between 98 and 196, 294 between 196 and
    // 392. So 203.2 lpi (80 per cm) counts as fine, 100 as standard and 300 as superfine.
    if (lpi < 147.0f)
        return kStandardLpi;
    if (lpi < 294.0f)
        return kFineLpi;
    return 2 * kFineLpi;
}

} // namespace

FaxPage::FaxPage(int width, int rows, float yres)
    : width(width), rows(rows), yres(yres), bits(size_t(rows) * size_t((width + 7) / 8), 0) {}

// Compares nominal classes, not exact values: a page at 195.58 lpi that is asked for 196, or for
// 200, comes back unchanged.
FaxPage AtResolution(const FaxPage& page, float lpi) {
    const float from = NominalLpi(page.yres);
    if (from == NominalLpi(lpi))
        return page;
    // Rows scale by the ratio of the resolutions, rounded and at least 1: 2200 fine rows asked for
    // at 98 give lround(2200*98/196) = 1100.
    const int rows = std::max(1, int(std::lround(page.rows * double(lpi) / from)));
    FaxPage out(page.width, rows, lpi);
    out.xres = page.xres;
    for (int y = 0; y < rows; ++y) {
        // Halving keeps the second row of each pair; doubling repeats each row.
        const int source = std::min(page.rows - 1, int((y + 0.5) * from / lpi));
        std::copy_n(page.row(source), page.stride(), out.row(y));
    }
    return out;
}

// A failed open shows only through isOpen() and through every call to next(), which reports
// OpenError.
FaxPageReader::FaxPageReader(const QString& fsPath) : m_path(fsPath), m_tiff(Open(fsPath, "r")) {}

FaxPageReader::~FaxPageReader() {
    if (m_tiff)
        libTiff()->TIFFClose(m_tiff);
}

bool FaxPageReader::next(FaxPage* page, QString* error) {
    if (error)
        error->clear();
    // Any failure sets m_done, so reading ends for good. Pages are numbered from 1: after two
    // pages were returned, the failing one is "page 3".
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = m_path + QStringLiteral(": page ") + QString::number(m_page + 1) + reason;
        m_done = true;
        return false;
    };
    if (!m_tiff) {
        if (error)
            *error = OpenError(m_path);
        return false;
    }
    if (m_done)
        return false;
    uint32_t width = 0, length = 0;
    // These starting values stand when a tag is absent, since TIFFGetField then leaves its
    // argument untouched: a page without PHOTOMETRIC is taken as white-is-zero, one without
    // resolutions as 204 by 196.
    uint16_t bits = 1, samples = 1, unit = RESUNIT_INCH, photometric = PHOTOMETRIC_MINISWHITE;
    float xres = 204.0f, yres = kFineLpi;
    libTiff()->TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width);
    libTiff()->TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &length);
    libTiff()->TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    libTiff()->TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    libTiff()->TIFFGetFieldDefaulted(m_tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    libTiff()->TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    libTiff()->TIFFGetField(m_tiff, TIFFTAG_XRESOLUTION, &xres);
    libTiff()->TIFFGetField(m_tiff, TIFFTAG_YRESOLUTION, &yres);
    // Grey or colour pages are refused before any row is read.
    if (bits != 1 || samples != 1)
        return fail(QStringLiteral(" is not a black-and-white page"));
    if (!IsFaxWidth(width))
        return fail(QStringLiteral(" is not 1728 pixels wide"));
    // Resolutions per centimetre become per inch: 80 by 77 per cm gives 203.2 by 195.58, which
    // NominalLpi still counts as fine.
    if (unit == RESUNIT_CENTIMETER) {
        xres *= 2.54f;
        yres *= 2.54f;
    }
    FaxPage read(int(width), int(length), yres > 0 ? yres : kFineLpi);
    read.xres = xres > 0 ? xres : 204.0f;
    // libtiff fills a whole scanline, which may be longer than the packed row, so the buffer takes
    // the larger size and only stride bytes are kept.
    std::vector<uint8_t> line(size_t(std::max<tmsize_t>(libTiff()->TIFFScanlineSize(m_tiff), read.stride())));
    for (uint32_t y = 0; y < length; ++y) {
        // Rows are read in order from 0, as scanline reading of compressed data needs.
        if (libTiff()->TIFFReadScanline(m_tiff, line.data(), y, 0) < 0)
            return fail(QStringLiteral(" cannot be read"));
        // Pages stored black-is-zero are turned to the fax's white-is-zero.
        if (photometric == PHOTOMETRIC_MINISBLACK)
            for (uint8_t& b : line)
                b = uint8_t(~b);
        std::copy_n(line.data(), read.stride(), read.row(int(y)));
    }
    *page = std::move(read);
    ++m_page;
    // TIFFReadDirectory gives 0 after the last page, so the next call returns false with the error
    // left empty.
    m_done = !libTiff()->TIFFReadDirectory(m_tiff);
    return true;
}

// m_pages goes only into each page's number tag; writing more or fewer pages is not checked.
FaxPageWriter::FaxPageWriter(const QString& fsPath, int pages) : m_tiff(Open(fsPath, "w")), m_pages(pages) {}

FaxPageWriter::~FaxPageWriter() {
    close();
}

bool FaxPageWriter::write(const FaxPage& page) {
    // A failed write is final: later pages are refused and close() returns false.
    if (!m_tiff || m_failed)
        return false;
    TIFF* out = m_tiff;
    // Tags are set for every page, because each TIFFWriteDirectory leaves an empty directory for
    // the next one.
    libTiff()->TIFFSetField(out, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    libTiff()->TIFFSetField(out, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
    libTiff()->TIFFSetField(out, TIFFTAG_IMAGELENGTH, uint32_t(page.rows));
    libTiff()->TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    libTiff()->TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    libTiff()->TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    libTiff()->TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    libTiff()->TIFFSetField(out, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    // Group 3 with option bits 0: one-dimensional coding without fill bits.
    libTiff()->TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    libTiff()->TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, uint32_t(0));
    libTiff()->TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    libTiff()->TIFFSetField(out, TIFFTAG_XRESOLUTION, page.xres);
    libTiff()->TIFFSetField(out, TIFFTAG_YRESOLUTION, page.yres);
    libTiff()->TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, uint32_t(page.rows));
    // The page number counts from 0, followed by the total: the second of 3 pages is written as 1
    // of 3.
    libTiff()->TIFFSetField(out, TIFFTAG_PAGENUMBER, uint16_t(m_written), uint16_t(m_pages));
    std::vector<uint8_t> line(size_t(page.stride()));
    for (int y = 0; y < page.rows; ++y) {
        // libtiff may change the buffer it is given.
        std::copy_n(page.row(y), page.stride(), line.data());
        if (libTiff()->TIFFWriteScanline(out, line.data(), uint32_t(y), 0) < 0) {
            m_failed = true;
            return false;
        }
    }
    // Only a completed directory moves m_written on, so the next page gets the next number.
    if (!libTiff()->TIFFWriteDirectory(out)) {
        m_failed = true;
        return false;
    }
    ++m_written;
    return true;
}

// The destructor calls this again; with the handle gone, that call does nothing and returns false.
bool FaxPageWriter::close() {
    if (!m_tiff)
        return false;
    libTiff()->TIFFClose(m_tiff);
    m_tiff = nullptr;
    return !m_failed;
}

// 0 stands both for a file that cannot be opened and for one with no pages.
int TiffPageCount(const QString& fsPath) {
    TIFF* in = Open(fsPath, "r");
    if (!in)
        return 0;
    const int pages = int(libTiff()->TIFFNumberOfDirectories(in));
    libTiff()->TIFFClose(in);
    return pages;
}

// The first unreadable file stops the count and leaves its reason; an empty list gives 0 and
// leaves the error untouched.
int CountFaxPages(const QStringList& fsPaths, QString* error) {
    int total = 0;
    for (const QString& path : fsPaths) {
        const int pages = TiffPageCount(path);
        if (pages == 0) {
            if (error)
                *error = OpenError(path);
            return 0;
        }
        total += pages;
    }
    return total;
}

// The error is cleared first, so false with an empty error means that take refused a page.
bool ForEachFaxPage(const QStringList& fsPaths, const std::function<bool(FaxPage&)>& take, QString* error) {
    if (error)
        error->clear();
    for (const QString& path : fsPaths) {
        FaxPageReader in(path);
        FaxPage page;
        QString reason;
        while (in.next(&page, &reason))
            if (!take(page))
                return false;
        // An empty reason is a file's normal end; any other reason stops the files that remain.
        if (!reason.isEmpty()) {
            if (error)
                *error = reason;
            return false;
        }
    }
    return true;
}

bool CheckFaxPageLimits(const QString& fsPath, int maxPages, int maxRows, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The deleter closes the handle on every return below, the early failures included.
    const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(Open(fsPath, "r"), [](TIFF* t) {
        if (t)
            libTiff()->TIFFClose(t);
    });
    if (!tiff)
        return fail(OpenError(QStringLiteral("The file")));
    int page = 0;
    do {
        // Counted before the size checks, so with maxPages 10 the eleventh directory fails here.
        if (++page > maxPages)
            return fail(QStringLiteral("The file has more than %1 pages").arg(maxPages));
        uint32_t width = 0, length = 0;
        libTiff()->TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
        libTiff()->TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &length);
        // A header without a width tag leaves width at 0 and fails here, as does a length of 0.
        if (!IsFaxWidth(width) || length == 0 || length > uint32_t(maxRows))
            return fail(QStringLiteral("Page %1 is not of a fax page's size").arg(page));
    } while (libTiff()->TIFFReadDirectory(tiff.get()));
    return true;
}

bool JoinFaxPages(const QStringList& fsPaths, const QString& outFsPath, QString* error) {
    // Every failure removes the output, so a partly written join does not stay behind.
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        QFile::remove(outFsPath);
        return false;
    };
    QString reason;
    const int total = CountFaxPages(fsPaths, &reason);
    // An empty list skips this check and goes on with a total of 0.
    if (!fsPaths.isEmpty() && total == 0)
        return fail(reason);
    FaxPageWriter out(outFsPath, total);
    if (!out.isOpen())
        return fail(libTiff() ? QStringLiteral("Cannot write ") + outFsPath : libTiffLibrary().error());
    // close() runs only after every page was written. A refused write leaves reason empty, so the
    // message becomes "Cannot write".
    if (!ForEachFaxPage(
            fsPaths, [&](FaxPage& page) { return out.write(page); }, &reason) ||
        !out.close())
        return fail(reason.isEmpty() ? QStringLiteral("Cannot write ") + outFsPath : reason);
    return true;
}

} // namespace calvora::faxengine
