#include "platform/faxengine/FaxPages.h"

#include <QFile>
#include <tiffio.h>
#include <vector>

namespace calvora::faxengine {

namespace {

// Widths a fax page may have at 204 dpi: A4, B4 and A3.
bool IsFaxWidth(uint32_t width) {
    return width == 1728 || width == 2048 || width == 2432;
}

struct TiffFile {
    TIFF* tiff;
    explicit TiffFile(TIFF* t) : tiff(t) {}
    ~TiffFile() {
        if (tiff)
            TIFFClose(tiff);
    }
};

// libtiff reports problems on stderr by default; the callers report them their own way.
void Quiet() {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

} // namespace

int TiffPageCount(const QString& fsPath) {
    Quiet();
    TiffFile in(TIFFOpen(QFile::encodeName(fsPath).constData(), "r"));
    if (!in.tiff)
        return 0;
    return int(TIFFNumberOfDirectories(in.tiff));
}

bool CheckFaxPageLimits(const QString& fsPath, int maxPages, int maxRows, QString* error) {
    Quiet();
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    TiffFile in(TIFFOpen(QFile::encodeName(fsPath).constData(), "r"));
    if (!in.tiff)
        return fail(QStringLiteral("The file is not a readable TIFF file"));
    int page = 0;
    do {
        if (++page > maxPages)
            return fail(QStringLiteral("The file has more than %1 pages").arg(maxPages));
        uint32_t width = 0, length = 0;
        TIFFGetField(in.tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(in.tiff, TIFFTAG_IMAGELENGTH, &length);
        if (!IsFaxWidth(width) || length == 0 || length > uint32_t(maxRows))
            return fail(QStringLiteral("Page %1 is not of a fax page's size").arg(page));
    } while (TIFFReadDirectory(in.tiff));
    return true;
}

bool JoinFaxPages(const QStringList& fsPaths, const QString& outFsPath, QString* error) {
    Quiet();
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        QFile::remove(outFsPath);
        return false;
    };
    int total = 0;
    for (const QString& path : fsPaths) {
        const int pages = TiffPageCount(path);
        if (pages == 0)
            return fail(path + QStringLiteral(" is not a readable TIFF file"));
        total += pages;
    }
    bool written = false;
    {
        TiffFile out(TIFFOpen(QFile::encodeName(outFsPath).constData(), "w"));
        if (!out.tiff)
            return fail(QStringLiteral("Cannot write ") + outFsPath);
        int page = 0;
        for (const QString& path : fsPaths) {
            TiffFile in(TIFFOpen(QFile::encodeName(path).constData(), "r"));
            if (!in.tiff)
                return fail(path + QStringLiteral(" is not a readable TIFF file"));
            do {
                uint32_t width = 0, length = 0;
                uint16_t bits = 1, samples = 1, unit = RESUNIT_INCH, photometric = PHOTOMETRIC_MINISWHITE;
                float xres = 204.0f, yres = 196.0f;
                TIFFGetField(in.tiff, TIFFTAG_IMAGEWIDTH, &width);
                TIFFGetField(in.tiff, TIFFTAG_IMAGELENGTH, &length);
                TIFFGetFieldDefaulted(in.tiff, TIFFTAG_BITSPERSAMPLE, &bits);
                TIFFGetFieldDefaulted(in.tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
                TIFFGetFieldDefaulted(in.tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
                TIFFGetField(in.tiff, TIFFTAG_PHOTOMETRIC, &photometric);
                TIFFGetField(in.tiff, TIFFTAG_XRESOLUTION, &xres);
                TIFFGetField(in.tiff, TIFFTAG_YRESOLUTION, &yres);
                if (bits != 1 || samples != 1)
                    return fail(path + QStringLiteral(": page ") + QString::number(page + 1) +
                                QStringLiteral(" is not a black-and-white page"));
                if (!IsFaxWidth(width))
                    return fail(path + QStringLiteral(": page ") + QString::number(page + 1) +
                                QStringLiteral(" is not ") + QStringLiteral("1728 pixels wide"));
                TIFFSetField(out.tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
                TIFFSetField(out.tiff, TIFFTAG_IMAGEWIDTH, width);
                TIFFSetField(out.tiff, TIFFTAG_IMAGELENGTH, length);
                TIFFSetField(out.tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
                TIFFSetField(out.tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
                TIFFSetField(out.tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
                TIFFSetField(out.tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
                TIFFSetField(out.tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
                TIFFSetField(out.tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
                TIFFSetField(out.tiff, TIFFTAG_GROUP3OPTIONS, uint32_t(0));
                TIFFSetField(out.tiff, TIFFTAG_RESOLUTIONUNIT, unit);
                TIFFSetField(out.tiff, TIFFTAG_XRESOLUTION, xres);
                TIFFSetField(out.tiff, TIFFTAG_YRESOLUTION, yres);
                TIFFSetField(out.tiff, TIFFTAG_ROWSPERSTRIP, length);
                TIFFSetField(out.tiff, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(total));
                const tmsize_t lineBytes = TIFFScanlineSize(in.tiff);
                std::vector<uint8_t> row(size_t(std::max<tmsize_t>(lineBytes, (width + 7) / 8)));
                for (uint32_t y = 0; y < length; ++y) {
                    if (TIFFReadScanline(in.tiff, row.data(), y, 0) < 0)
                        return fail(path + QStringLiteral(": page ") + QString::number(page + 1) +
                                    QStringLiteral(" cannot be read"));
                    // Pages stored black-is-zero are turned to the fax's white-is-zero.
                    if (photometric == PHOTOMETRIC_MINISBLACK)
                        for (uint8_t& b : row)
                            b = uint8_t(~b);
                    if (TIFFWriteScanline(out.tiff, row.data(), y, 0) < 0)
                        return fail(QStringLiteral("Cannot write ") + outFsPath);
                }
                if (!TIFFWriteDirectory(out.tiff))
                    return fail(QStringLiteral("Cannot write ") + outFsPath);
                ++page;
            } while (TIFFReadDirectory(in.tiff));
        }
        written = true;
    }
    return written;
}

} // namespace calvora::faxengine
