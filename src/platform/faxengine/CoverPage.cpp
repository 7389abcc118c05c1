#include "platform/faxengine/CoverPage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace calvora::faxengine {

namespace {

// Layout in twips of one kind's page area.
struct CoverLayout {
    QSize client;
    QRect page;
    int captionLeft, valueLeft, valueWidth;
    bool italicCaptions, boldNames;
    int rowTops[10];
    QRect comment;
    bool showToFax;
};

const CoverLayout kLayouts[] = {
    {{6255, 8790},
     {45, 45, 6135, 8700},
     465,
     1995,
     3855,
     true,
     true,
     {1290, 1530, 1785, 2130, 2370, 2610, 2895, 3240, 3525, 3810},
     {195, 4275, 5745, 4320},
     true},
    {{6285, 8790},
     {60, 60, 6135, 8685},
     240,
     1665,
     4170,
     false,
     false,
     {1035, 1320, 1605, 1965, 2220, 2490, 2745, 3105, 3390, 3675},
     {255, 4140, 5625, 4140},
     false},
    {{6255, 8145},
     {60, 45, 6135, 8040},
     465,
     1995,
     3855,
     true,
     true,
     {1500, 1785, 2070, 2400, 2640, 2880, 3150, 3480, 3765, 4050},
     {435, 4395, 5445, 3435},
     false},
};

// A frame's line: one screen pixel at the preview's 15 twips to the pixel.
constexpr int kLineTwips = 15;

// How far below a label's top Arial, the font the layout was drawn with, puts the line its
// letters stand on: its ascent, as a share of its size.
constexpr double kLayoutAscent = 0.905;

const CoverLayout& LayoutOf(CoverKind kind) {
    return kLayouts[static_cast<int>(kind)];
}

// The font made just small enough for a line to fit across `width`: the boxes that fill the page
// take more than their labels hold in the layout's font, and a line cut at its label's edge
// would lose letters on paper without a word.
QFont FittedAcross(QFont font, const QString& text, int width) {
    for (;;) {
        const double advance = QFontMetricsF(font).horizontalAdvance(text);
        const int size = font.pixelSize();
        if (advance <= width || size <= 1)
            return font;
        font.setPixelSize(std::min(size - 1, int(size * width / advance)));
    }
}

} // namespace

QFont FaxTextFont(int twips, bool bold, bool italic) {
    QFont font;
    // Nimbus Sans (fonts-urw-base35) has Arial's metrics; Arial itself where a system has it.
    font.setFamilies({QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(twips);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

std::optional<CoverKind> CoverKindOfName(const QString& name) {
    const QString k = name.toLower();
    if (k == QLatin1String("confidential!"))
        return CoverKind::Confidential;
    if (k == QLatin1String("for your information"))
        return CoverKind::ForYourInformation;
    if (k == QLatin1String("urgent!"))
        return CoverKind::Urgent;
    return std::nullopt;
}

std::optional<CoverKind> CoverKindOfFile(const QString& file) {
    const QString k = file.trimmed().toLower();
    if (k == QLatin1String("kx1.cpe"))
        return CoverKind::Confidential;
    if (k == QLatin1String("kx2.cpe"))
        return CoverKind::ForYourInformation;
    if (k == QLatin1String("kx3.cpe"))
        return CoverKind::Urgent;
    return std::nullopt;
}

CoverPage::CoverPage(CoverKind kind, const CoverPageData& data) : m_kind(kind) {
    const CoverLayout& l = LayoutOf(kind);
    const auto text = [this](const QString& t, const QRect& rect, double points, bool bold = false,
                             bool italic = false) -> Element& {
        Element e;
        e.text = t;
        e.rect = rect;
        e.points = points;
        e.bold = bold;
        e.italic = italic;
        m_elements.push_back(e);
        return m_elements.back();
    };
    const auto frame = [this](const QRect& rect) {
        Element e;
        e.kind = Element::Kind::Frame;
        e.rect = rect;
        m_elements.push_back(e);
    };
    switch (kind) {
    case CoverKind::Confidential:
        text(QStringLiteral("fax"), {210, 90, 4965, 1125}, 60, true);
        text(QStringLiteral("c o n f i d e n t i a l "), {705, 225, 4965, 315}, 14.25);
        frame({225, 150, 5625, 15});
        frame({255, 4200, 5595, 15});
        break;
    case CoverKind::ForYourInformation:
        text(QStringLiteral("F O R   Y O U R   I N F O R M A T I O N"), {540, 420, 4965, 255}, 9.75, true)
            .centred = true;
        frame({225, 135, 5625, 675});
        frame({225, 285, 5625, 675});
        frame({225, 3975, 5625, 105});
        frame({180, 8415, 5625, 105});
        break;
    case CoverKind::Urgent:
        // The word stands on a fixed line, whatever the font's own spacing, so that its "g" ends
        // above the rule under it.
        text(QStringLiteral("urgent"), {180, -60, 4965, 1125}, 48, true, true).baseline = 760;
        text(QStringLiteral("f a c s i m i l e"), {225, 1050, 4965, 375}, 14.25);
        frame({225, 945, 5625, 15});
        frame({480, 4320, 5370, 15});
        break;
    }

    struct Row {
        const char* caption;
        const char* label;
        const QString& value;
        bool name;
    };
    const Row rows[] = {{"To:", "To_Name", data.ToName, true},
                        {"Company:", "To_Company", data.ToCompany, false},
                        {"Fax number:", "To_Fax", data.ToFax, false},
                        {"From:", "From_Name", data.FromName, true},
                        {"", "From_Company", data.FromCompany, true},
                        {"Fax number:", "From_Fax", data.FromFax, false},
                        {"Phone number:", "From_Phone", data.FromPhone, false},
                        {"Date & Time:", "Date_Time", data.DateTime, false},
                        {"Pages sent:", "Pages", data.Pages, false},
                        {"Re:", "Subject", data.Subject, false}};
    for (int i = 0; i < 10; ++i) {
        const Row& row = rows[i];
        // Only the confidential page shows the recipient's fax number.
        const bool hidden = i == 2 && !l.showToFax;
        if (*row.caption)
            text(QString::fromLatin1(row.caption), {l.captionLeft, l.rowTops[i], 1350, 255}, 8.25, false,
                 l.italicCaptions)
                .visible = !hidden;
        QRect place{l.valueLeft, l.rowTops[i], l.valueWidth, 255};
        if (i == 4) {
            // The sender's company runs under the name, wider than the other values.
            static const int widths[] = {4020, 3720, 4965};
            place.setWidth(widths[static_cast<int>(kind)]);
            if (kind == CoverKind::Urgent)
                place.moveLeft(1980);
        }
        const bool big = row.name && l.boldNames;
        Element& value = text(row.value, place, big ? 9 : 8.25, big);
        value.name = QString::fromLatin1(row.label);
        value.visible = !hidden;
    }
    Element& comment = text(data.Comments, l.comment, 6.75);
    comment.name = QStringLiteral("Comment");
    comment.wrapped = true;
}

QSize CoverPage::clientTwips() const {
    return LayoutOf(m_kind).client;
}

QRect CoverPage::pageAreaTwips() const {
    return LayoutOf(m_kind).page;
}

const CoverPage::Element* CoverPage::find(const QString& label) const {
    for (const Element& e : m_elements)
        if (e.name == label)
            return &e;
    return nullptr;
}

QString CoverPage::text(const QString& label) const {
    const Element* e = find(label);
    return e ? e->text : QString();
}

bool CoverPage::shows(const QString& label) const {
    const Element* e = find(label);
    return e && e->visible;
}

void CoverPage::draw(QPainter& painter) const {
    const QRect page(QPoint(0, 0), pageAreaTwips().size());
    painter.save();
    painter.fillRect(page, Qt::white);
    painter.setClipRect(page, Qt::IntersectClip);
    for (const Element& e : m_elements) {
        if (!e.visible)
            continue;
        if (e.kind == Element::Kind::Frame) {
            // The outline lies inside the frame's rectangle, as a bordered box draws it.
            painter.setPen(QPen(Qt::black, kLineTwips, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            const double half = kLineTwips / 2.0;
            painter.drawRect(QRectF(e.rect).adjusted(half, half, -half, -half));
            continue;
        }
        painter.setPen(Qt::black);
        const int size = int(std::lround(e.points * 20));
        QFont font = FaxTextFont(size, e.bold, e.italic);
        // A label may reach past the page's edge (the urgent page's sender company does): the line
        // fits what of it is on the page.
        if (!e.wrapped)
            font = FittedAcross(font, e.text, std::min(e.rect.right() + 1, page.width()) - e.rect.left());
        painter.setFont(font);
        // A text is cut off at its label's edges, as a label shows it.
        painter.save();
        painter.setClipRect(e.rect, Qt::IntersectClip);
        if (e.wrapped) {
            painter.drawText(e.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, e.text);
        } else {
            // A line's letters stand where the layout's font puts them under its label's top:
            // the font that stands in for it reserves more room above them, which put the foot of
            // the large "fax" below its label's edge.
            const double baseline = e.baseline > 0 ? e.baseline : kLayoutAscent * size;
            double x = e.rect.left();
            if (e.centred)
                x += (e.rect.width() - QFontMetricsF(font).horizontalAdvance(e.text)) / 2;
            painter.drawText(QPointF(x, e.rect.top() + baseline), e.text);
        }
        painter.restore();
    }
    painter.restore();
}

} // namespace calvora::faxengine
