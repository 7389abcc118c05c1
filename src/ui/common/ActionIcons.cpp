#include "ui/common/ActionIcons.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace calvora {

namespace {

struct Badge {
    const char* glyph;
    QRgb colour;
};

// Colours by kind: blue for prompts, green for good outcomes, red for bad ones, grey for flow.
const QHash<QString, Badge>& badges() {
    static const QHash<QString, Badge> table = {
        {"get1digit", {"1", 0x1f6fb2}},
        {"hangup", {"H", 0x8a1c1c}},
        {"askcheckmailbox", {"MB", 0x1f6fb2}},
        {"changevariablevalue", {"V+", 0x6b4fa0}},
        {"datetimeselect", {"DT", 0x6b4fa0}},
        {"delay", {"Z", 0x707070}},
        {"getdigits", {"##", 0x1f6fb2}},
        {"gotolabel", {"GO", 0x707070}},
        {"label", {"L", 0x707070}},
        {"leavemessage", {"LM", 0xb0600f}},
        {"playgreeting", {"P", 0x1f6fb2}},
        {"processmailbox", {"PM", 0xb0600f}},
        {"recordgreeting", {"R", 0xb0600f}},
        {"setvariablevalue", {"V=", 0x6b4fa0}},
        {"timestamp", {"TS", 0x707070}},
        {"variablevalueselect", {"V?", 0x6b4fa0}},
        {"answerphone", {"A", 0x2e7d32}},
        {"askcheckpassword", {"PW", 0x1f6fb2}},
        {"zero", {"0", 0x37474f}},
        {"one", {"1", 0x37474f}},
        {"two", {"2", 0x37474f}},
        {"three", {"3", 0x37474f}},
        {"four", {"4", 0x37474f}},
        {"five", {"5", 0x37474f}},
        {"six", {"6", 0x37474f}},
        {"seven", {"7", 0x37474f}},
        {"eight", {"8", 0x37474f}},
        {"nine", {"9", 0x37474f}},
        {"empty", {"-", 0x37474f}},
        {"invalid", {"!", 0xc62828}},
        {"hash", {"#", 0x37474f}},
        {"star", {"*", 0x37474f}},
        {"leaveinvalid", {"!", 0xc62828}},
        {"processinvalid", {"!", 0xc62828}},
        {"mbok", {"OK", 0x2e7d32}},
        {"mbinvalid", {"X", 0xc62828}},
        {"passok", {"OK", 0x2e7d32}},
        {"passinvalid", {"X", 0xc62828}},
        {"timeok", {"OK", 0x2e7d32}},
        {"valueok", {"OK", 0x2e7d32}},
        {"fax", {"F", 0x00838f}},
        {"blinddial", {"D", 0x1f6fb2}},
        {"transfer", {"T", 0x1f6fb2}},
        {"answer", {"OK", 0x2e7d32}},
        {"busy", {"B", 0xc62828}},
        {"noanswer", {"NA", 0xc62828}},
        {"sql", {"SQ", 0x6b4fa0}},
        {"playdigits", {"P#", 0x1f6fb2}},
        {"modem", {"M", 0x455a64}},
        {"script", {"S", 0x00695c}},
        {"info", {"i", 0x1565c0}},
    };
    return table;
}

QPixmap draw(const Badge& badge, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(badge.colour));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    const QString glyph = QString::fromLatin1(badge.glyph);
    QFont font;
    font.setBold(true);
    font.setPixelSize(glyph.size() > 1 ? size * 9 / 20 : size * 3 / 5);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return pixmap;
}

} // namespace

QIcon ActionIcon(const QString& key) {
    const auto badge = badges().constFind(key);
    if (badge == badges().constEnd())
        return QIcon();
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(draw(*badge, size));
    return icon;
}

} // namespace calvora
