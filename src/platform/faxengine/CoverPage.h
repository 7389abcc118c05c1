#pragma once
// The cover page kinds and their layout: fixed texts, rules and bars and the eleven value labels,
// placed in twips on the page area. One drawing serves the preview on screen and the page sent.
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class QFont;
class QPainter;

namespace calvora::faxengine {

struct CoverPageData {
    QString FromCompany, FromName, FromFax, FromPhone;
    QString ToName, ToCompany, ToFax;
    QString DateTime, Pages, Subject, CoverPageName, Comments;
};

// The font of every text the engine draws: a sans serif with Arial's widths (installed by
// tools/setup), `twips` high (20 twips to the point) for a painter that draws in twips.
QFont FaxTextFont(int twips, bool bold = false, bool italic = false);

enum class CoverKind { Confidential, ForYourInformation, Urgent };

// The kind a cover page choice names: its lower-case form, not trimmed ("urgent!" in any capitals).
std::optional<CoverKind> CoverKindOfName(const QString& name);
// The kind of a cover page file handed to the engine ("kx1.cpe", "kx2.cpe", "kx3.cpe").
std::optional<CoverKind> CoverKindOfFile(const QString& file);

class CoverPage {
public:
    // One text or frame of the page; `rect` in twips relative to the page area.
    struct Element {
        enum class Kind { Text, Frame };
        Kind kind = Kind::Text;
        QString name; // the value labels' names ("To_Name", "Comment", ...); empty for fixed texts
        QString text;
        QRect rect;
        double points = 8.25;
        bool bold = false, italic = false, centred = false, wrapped = false;
        // Twips from the top of `rect` to the line the letters stand on; 0 puts the text at the
        // top, as a label shows it.
        int baseline = 0;
        bool visible = true;
    };

    CoverPage(CoverKind kind, const CoverPageData& data);

    CoverKind kind() const { return m_kind; }
    // The preview window's client area and where the page area lies in it, in twips.
    QSize clientTwips() const;
    QRect pageAreaTwips() const;
    const std::vector<Element>& elements() const { return m_elements; }
    // The text of a value label, and whether the page shows it.
    QString text(const QString& label) const;
    bool shows(const QString& label) const;

    // Draws the page area with its top left corner at the painter's origin, in twips: the caller
    // scales the painter to its device (the preview's pixels, the fax page's dots).
    void draw(QPainter& painter) const;

private:
    const Element* find(const QString& label) const;

    CoverKind m_kind;
    std::vector<Element> m_elements;
};

} // namespace calvora::faxengine
