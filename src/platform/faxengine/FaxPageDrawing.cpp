#include "platform/faxengine/FaxPageDrawing.h"

#include "base/Text.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace calvora::faxengine {

namespace {

constexpr int kFaxWidth = 1728;
// The header band is a fifth of an inch high, its text 9 point, 0.1 inch from the left edge.
constexpr int kHeaderBandTwips = 288;
constexpr int kHeaderTextTwips = 180;
constexpr int kHeaderLeftTwips = 144;
// The length of a page a fax machine prints when nothing says otherwise: 2156 fine rows.
constexpr double kPageLengthInches = 11.0;

// A page drawn in grey by `draw` and cut to black and white at half grey: edges stay smooth where
// a dot is mostly covered, and thin strokes do not vanish between dots.
FaxPage Drawn(int width, int rows, float xres, float yres, const std::function<void(QPainter&)>& draw) {
    QImage grey(width, rows, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    {
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        draw(painter);
    }
    FaxPage page(width, rows, yres);
    page.xres = xres;
    for (int y = 0; y < rows; ++y) {
        const uchar* in = grey.constScanLine(y);
        uint8_t* out = page.row(y);
        for (int x = 0; x < width; ++x)
            if (in[x] < 128)
                out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return page;
}

QString TwoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

bool CanDrawPages() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

int HeaderRows(float lpi) {
    return int(std::lround(kHeaderBandTwips * double(lpi) / 1440));
}

QString ExpandPageHeader(const QString& format, const PageHeaderValues& values, int page, int pages) {
    const QDate date = values.sentAt.date();
    const QTime time = values.sentAt.time();
    // The format read into its texts and the values of its placeholders, in their order.
    struct Piece {
        QString text;
        bool value = false;
    };
    QList<Piece> pieces{{}};
    const auto put = [&pieces](const QString& value) { pieces << Piece{value, true} << Piece{}; };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 == format.size()) {
            pieces.last().text += c;
            continue;
        }
        const QChar key = format[i + 1];
        ++i;
        switch (key.unicode()) {
        case 'r':
            put(values.senderName.trimmed());
            break;
        case 'y':
            put(values.senderCompany.trimmed());
            break;
        case 'x':
            put(values.senderFax.trimmed());
            break;
        case 'c':
            put(QString::number(page));
            break;
        case 'p':
            put(QString::number(pages));
            break;
        case 'd':
            put(TwoDigits(date.day()) + u' ' + MonthName3(date.month()) + u' ' +
                QString::number(date.year()));
            break;
        case 't':
            put(TwoDigits(time.hour()) + u':' + TwoDigits(time.minute()));
            break;
        case '%':
            pieces.last().text += u'%';
            break;
        default:
            pieces.last().text += c;
            pieces.last().text += key;
        }
    }
    // A separator of marks and blanks alone between two values (the comma between the sender's
    // name and company) goes with either of them: no stray comma where one is empty.
    const auto separator = [](const QString& text) {
        return !text.isEmpty() &&
               std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPunct() || c.isSpace(); });
    };
    QString out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const bool between = i > 0 && i + 1 < pieces.size() && pieces[i - 1].value && pieces[i + 1].value;
        if (!piece.value && between && separator(piece.text) &&
            (pieces[i - 1].text.isEmpty() || pieces[i + 1].text.isEmpty()))
            continue;
        out += piece.text;
    }
    return out;
}

QString SendingDateTime(const QDateTime& at) {
    PageHeaderValues values;
    values.sentAt = at;
    return ExpandPageHeader(QStringLiteral("%d %t"), values, 0, 0);
}

int PageRows(float lpi) {
    return int(std::lround(kPageLengthInches * lpi));
}

FaxPage CoverFaxPage(const CoverPage& cover, float lpi, int rows) {
    const QSize area = cover.pageAreaTwips().size();
    const int band = HeaderRows(lpi);
    // Dots are 204 to the inch across and `lpi` down: the page area keeps its shape on paper,
    // as large as the page's width and the rows below the header allow, centred across.
    const double widthScale = double(kFaxWidth) / area.width();
    const double heightScale = double(std::max(1, rows - band)) * 204.0 / lpi / area.height();
    const double dotsPerTwip = std::min(widthScale, heightScale);
    const double rowsPerTwip = dotsPerTwip * lpi / 204.0;
    const double left = (kFaxWidth - area.width() * dotsPerTwip) / 2;
    return Drawn(kFaxWidth, std::max(rows, band + 1), 204.0f, lpi, [&](QPainter& painter) {
        painter.translate(left, band);
        painter.scale(dotsPerTwip, rowsPerTwip);
        cover.draw(painter);
    });
}

void StampHeader(FaxPage& page, const QString& text) {
    const int band = std::min(page.rows, HeaderRows(page.yres));
    if (band <= 0)
        return;
    const FaxPage line = Drawn(page.width, band, page.xres, page.yres, [&](QPainter& painter) {
        painter.scale(page.xres / 1440.0, page.yres / 1440.0);
        painter.setPen(Qt::black);
        painter.setFont(FaxTextFont(kHeaderTextTwips));
        const double widthTwips = page.width * 1440.0 / page.xres;
        painter.drawText(QRectF(kHeaderLeftTwips, 0, widthTwips - 2 * kHeaderLeftTwips, kHeaderBandTwips),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    });
    std::copy_n(line.bits.begin(), line.bits.size(), page.bits.begin());
}

QImage FaxPageImage(const FaxPage& page) {
    const int height = std::max(1, int(std::lround(page.rows * double(page.xres) / page.yres)));
    QImage image(page.width, height, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    const int dpm = int(std::lround(page.xres / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    for (int y = 0; y < height; ++y) {
        const int source = std::min(page.rows - 1, int((y + 0.5) * page.yres / page.xres));
        std::copy_n(page.row(source), page.stride(), image.scanLine(y));
    }
    return image;
}

} // namespace calvora::faxengine
