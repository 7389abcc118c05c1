/*
 * Draws the icons of the action tree and status window as coloured rounded badges with a short
 * white glyph, found through two tables: action and outcome codes to string keys, and keys to a
 * glyph and colour. ActionIcon wraps a key's badge in a BadgeEngine and keeps the icon for each
 * key for the program's life. The engine draws each square size the first time it is asked for and
 * keeps it, deriving the disabled and selected shades from the application's style.
 */
#include "ui/common/ActionIcons.h"

#include "script/ActionCodes.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace calvora {

namespace {

// glyph is Latin-1 text of one or two characters here; colour is written 0xRRGGBB, and
// QColor(QRgb) ignores the zero alpha byte, so every badge is opaque.
struct Badge {
    const char* glyph;
    QRgb colour;
};

// Colours by kind: blue for prompts, green for good outcomes, red for bad ones, grey for flow.
const QHash<QString, Badge>& badges() {
    // Keys must match the strings ActionIconKey returns; modem, script and info are never returned
    // by it and reach ActionIcon only by their key.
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
        {"recognizespeech", {"SR", 0x1f6fb2}},
        {"rejected", {"RJ", 0xc62828}},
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
    // The half-pixel inset keeps the antialiased edge inside the pixmap; corners round at a fifth
    // of the side, so a 20-pixel badge has radius 4.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    const QString glyph = QString::fromLatin1(badge.glyph);
    QFont font;
    font.setBold(true);
    // Two-character glyphs get a smaller font so they fit: at side 16, integer arithmetic gives 7
    // pixels for two characters and 9 for one.
    font.setPixelSize(glyph.size() > 1 ? size * 9 / 20 : size * 3 / 5);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return pixmap;
}

// Draws a badge at the sizes it is shown at, when it is first shown there: a script window's
// toolbar asks for every badge at one size, so none is drawn at a size nobody looks at.
class BadgeEngine : public QIconEngine {
public:
    explicit BadgeEngine(const Badge& badge) : m_badge(badge) {}

    QIconEngine* clone() const override { return new BadgeEngine(*this); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Icons are square at the smaller requested side and never below 1: a 32x24 request gives
        // 24x24, an empty one 1x1.
        const int side = qMax(1, qMin(size.width(), size.height()));
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {{16, 16}, {32, 32}}; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int side = actualSize(size, mode, state).width();
        // operator[] inserts an empty pixmap on first use, so each side is drawn once and then
        // reused.
        QPixmap& normal = m_drawn[side];
        if (normal.isNull())
            normal = draw(m_badge, side);
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return normal;
        // QIcon::Mode has four values, 0 to 3, so side * 4 + mode is unique for each side and
        // mode: side 16 Disabled is 65, Selected is 67.
        QPixmap& shaded = m_shaded[side * 4 + int(mode)];
        if (shaded.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            // The shade is made from the palette and style current at the first request and kept
            // after that.
            shaded = QApplication::style()->generatedIconPixmap(mode, normal, &option);
        }
        return shaded;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The rect is scaled to device pixels so high-density screens get a sharp pixmap: a 16x16
        // rect at ratio 2 asks for 32x32, which is drawn back into the 16x16 rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

private:
    Badge m_badge;
    QHash<int, QPixmap> m_drawn;
    QHash<int, QPixmap> m_shaded;
};

} // namespace

QString ActionIconKey(int16_t actionType) {
    using namespace ActionCode;
    using namespace OutcomeCode;
    // Digits 1 to 9 get their outcome codes through DigitOutcome; zero, star and hash use their
    // own constants.
    const auto digit = [](char key) { return DigitOutcome(QLatin1Char(key)); };
    // Built once, on the first call; several codes share one key, such as both hangups and the
    // paired transfer outcomes.
    static const QHash<int, const char*> keys = {
        {AnswerPhone, "answerphone"},
        {Hangup, "hangup"},
        {HangupNode, "hangup"},
        {PlayGreeting, "playgreeting"},
        {Get1Digit, "get1digit"},
        {SupervisedTransfer, "transfer"},
        {ModemTransfer, "transfer"},
        {DialNumber, "blinddial"},
        {Delay, "delay"},
        {LeaveMessage, "leavemessage"},
        {ProcessMailbox, "processmailbox"},
        {GetDigits, "getdigits"},
        {AskCheckMailbox, "askcheckmailbox"},
        {AskCheckPassword, "askcheckpassword"},
        {DateTimeSelect, "datetimeselect"},
        {TimeStamp, "timestamp"},
        {RecordGreeting, "recordgreeting"},
        {SetVariableValue, "setvariablevalue"},
        {ChangeVariableValue, "changevariablevalue"},
        {VariableSelect, "variablevalueselect"},
        {Label, "label"},
        {GoToLabel, "gotolabel"},
        {PlayDigits, "playdigits"},
        {ReceiveFax, "fax"},
        {SqlQuery, "sql"},
        {RecognizeSpeech, "recognizespeech"},
        {NoDigit, "empty"},
        {digit('1'), "one"},
        {digit('2'), "two"},
        {digit('3'), "three"},
        {digit('4'), "four"},
        {digit('5'), "five"},
        {digit('6'), "six"},
        {digit('7'), "seven"},
        {digit('8'), "eight"},
        {digit('9'), "nine"},
        {DigitZero, "zero"},
        {DigitStar, "star"},
        {DigitHash, "hash"},
        {DigitInvalid, "invalid"},
        {TransferAnswered, "answer"},
        {ModemTransferAnswered, "answer"},
        {TransferNotAnswered, "noanswer"},
        {ModemTransferNotAnswered, "noanswer"},
        {TransferBusy, "busy"},
        {ModemTransferBusy, "busy"},
        {ModemTransferRejected, "rejected"},
        {LeaveMessageMailboxInvalid, "leaveinvalid"},
        {ProcessMailboxMailboxInvalid, "processinvalid"},
        {MailboxExists, "mbok"},
        {MailboxDoesNotExist, "mbinvalid"},
        {ReceiveFaxMailboxInvalid, "mbinvalid"},
        {PasswordCorrect, "passok"},
        {PasswordIncorrect, "passinvalid"},
        {TimeCorrect, "timeok"},
        {ValueCorrect, "valueok"},
    };
    // An unknown code gives an empty string, which ActionIcon answers with a null icon.
    const char* key = keys.value(actionType, nullptr);
    return key ? QString::fromLatin1(key) : QString();
}

QIcon ActionIcon(const QString& key) {
    // Drawn once per program and shared by every script window and every repaint of a tree;
    // emptied with the application, while the pictures' window system is still there.
    static QHash<QString, QIcon> drawn;
    // The static's initialiser runs only once, so the post routine that empties the cache is
    // registered on the first call alone.
    static const bool emptiedAtExit = (qAddPostRoutine([] { drawn.clear(); }), true);
    Q_UNUSED(emptiedAtExit);
    if (const auto known = drawn.constFind(key); known != drawn.constEnd())
        return *known;
    const auto badge = badges().constFind(key);
    // Unknown keys are not cached, so every such call repeats both lookups.
    if (badge == badges().constEnd())
        return QIcon();
    // The icon owns the engine; the copies handed out share it, and with it the pixmaps it has
    // drawn.
    const QIcon icon(new BadgeEngine(*badge));
    drawn.insert(key, icon);
    return icon;
}

} // namespace calvora
