/*
 * Converts script content, block files and answer schedules to and from little-endian byte
 * layouts. Writer appends integers and length-prefixed Windows-1252 texts to a buffer and records
 * why an oversized text was refused. Reader pulls the same fields from a QIODevice and keeps the
 * first failure reason, tagged with the place set through setPlace. Encoders check that counts fit
 * their fields before writing; decoders check each announced count against the remaining bytes
 * before looping and assign their output only after full success. The structure checks then verify
 * keys and the order of parents.
 */
#include "script/ScriptFile.h"

#include "base/Text.h"
#include "script/ActionCodes.h"

#include <QIODevice>
#include <QSet>
#include <QtEndian>

namespace calvora {

namespace {

// Ten texts that are written empty and read but discarded.
constexpr int kReservedTexts = 10;
// Smallest records: all texts empty.
constexpr qint64 kMinActionBytes = 2 + 2 * (3 + kSettingCount) + 2 + 2;
// Two text length fields and the 32-bit use count: 8 bytes.
constexpr qint64 kMinVariableBytes = 2 + 2 + 4;
// Weekday plus two text length fields: 8 bytes.
constexpr qint64 kMinScheduleEntryBytes = 4 + 2 + 2;

class Writer {
public:
    void i16(int16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
    }
    void i32(int32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    // Refuses a text longer than its length field can say instead of cutting it. `what` names the
    // text for that message: made only then, as a script writes thousands of texts.
    template <typename Describe> bool text(const QString& t, Describe what) {
        const QByteArray bytes = ToCp1252(t);
        // The limit applies to the encoded Windows-1252 bytes, so that the count fits the signed
        // 16-bit length field.
        if (bytes.size() > kMaxFileText) {
            // Each refusal overwrites the message, but callers chain writes with && and stop after
            // the first one.
            m_error = QStringLiteral("The %1 is %2 characters long; a script file holds at most %3.")
                          .arg(what())
                          .arg(bytes.size())
                          .arg(kMaxFileText);
            return false;
        }
        i16(int16_t(bytes.size()));
        m_bytes.append(bytes);
        return true;
    }
    void raw(const QByteArray& b) { m_bytes.append(b); }
    const QByteArray& bytes() const { return m_bytes; }
    const QString& error() const { return m_error; }

private:
    QByteArray m_bytes;
    QString m_error;
};

class Reader {
public:
    explicit Reader(QIODevice& in) : m_in(in) {}
    void setPlace(const QString& place) { m_place = place; }
    bool i16(int16_t& v) {
        char b[2];
        if (!take(b, 2))
            return false;
        v = qFromLittleEndian<int16_t>(b);
        return true;
    }
    bool i32(int32_t& v) {
        char b[4];
        if (!take(b, 4))
            return false;
        v = qFromLittleEndian<int32_t>(b);
        return true;
    }
    bool text(QString& t) {
        int16_t length = 0;
        if (!i16(length))
            return false;
        // A negative length is refused before the buffer is sized from it.
        if (length < 0)
            return fail(QStringLiteral("a text in %1 has the negative length %2.").arg(m_place).arg(length));
        QByteArray bytes(length, Qt::Uninitialized);
        if (!take(bytes.data(), length))
            return false;
        t = FromCp1252(bytes);
        return true;
    }
    // Refuses a count that the remaining bytes cannot hold before anything is allocated for it.
    bool count(qint64 n, qint64 minBytesEach, const QString& what) {
        if (n < 0)
            return fail(QStringLiteral("it announces a negative number of %1 (%2).").arg(what).arg(n));
        // Example: with 1000 bytes left and 62 bytes per action at least, 16 actions pass and 17
        // are refused.
        if (n > m_in.bytesAvailable() / minBytesEach)
            return fail(QStringLiteral("it announces %1 %2 but is too short to hold them.").arg(n).arg(what));
        return true;
    }
    bool fail(const QString& reason) {
        // Only the first reason is kept, so later failures that follow from it do not hide the
        // cause.
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }
    QIODevice& device() { return m_in; }
    const QString& error() const { return m_error; }

private:
    bool take(char* out, qint64 n) {
        // Lets empty texts pass without a read call.
        if (n == 0)
            return true;
        if (m_in.read(out, n) != n)
            return fail(QStringLiteral("it ends in the middle of %1.").arg(m_place));
        return true;
    }
    QIODevice& m_in;
    QString m_place = QStringLiteral("the header");
    QString m_error;
};

bool setError(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

bool writeAction(Writer& w, const ScriptAction& a) {
    // Field order here must match readAction exactly: type, key, description, settings 1 to 25,
    // parent key, the two flags.
    w.i16(a.ActionType);
    const auto of = [&a](const QString& what) {
        // Keys are cut to 40 characters in messages so a huge key cannot swamp the error text.
        return what + QStringLiteral(" of action \"%1\"").arg(a.Key.left(40));
    };
    if (!w.text(a.Key, [&] { return of(QStringLiteral("key")); }) ||
        !w.text(a.Description, [&] { return of(QStringLiteral("description")); }))
        return false;
    for (int n = 1; n <= kSettingCount; ++n)
        if (!w.text(a.Settings[size_t(n - 1)], [&] { return of(QStringLiteral("setting %1").arg(n)); }))
            return false;
    if (!w.text(a.ChildOf, [&] { return of(QStringLiteral("parent key")); }))
        return false;
    w.i16(a.InsertAllowed);
    w.i16(a.DeleteAllowed);
    return true;
}

bool readAction(Reader& r, ScriptAction& a) {
    if (!r.i16(a.ActionType) || !r.text(a.Key) || !r.text(a.Description))
        return false;
    for (QString& s : a.Settings)
        if (!r.text(s))
            return false;
    return r.text(a.ChildOf) && r.i16(a.InsertAllowed) && r.i16(a.DeleteAllowed);
}

} // namespace

std::optional<QByteArray> EncodeScriptFile(const ScriptFileContent& c, QString* error) {
    // Both counts are stored as int16, so anything above INT16_MAX would wrap.
    if (c.Actions.size() > INT16_MAX || c.Variables.size() > INT16_MAX) {
        setError(error, QStringLiteral("The script has more than %1 actions or variables; a script file "
                                       "holds at most %1 of each.")
                            .arg(INT16_MAX));
        return std::nullopt;
    }
    Writer w;
    // Always writes version 1, whatever content.FormatVersion holds.
    w.i16(1);
    w.i16(int16_t(c.Actions.size()));
    w.i16(int16_t(c.Variables.size()));
    for (int i = 0; i < kReservedTexts; ++i)
        w.text(QString(), [] { return QString(); });
    bool ok = w.text(c.CarriedText1, [] { return QStringLiteral("first carried text"); }) &&
              w.text(c.CarriedText2, [] { return QStringLiteral("second carried text"); });
    for (const ScriptAction& a : c.Actions)
        ok = ok && writeAction(w, a);
    for (const ScriptVariable& v : c.Variables) {
        const auto of = [&v](const QString& what) {
            return what + QStringLiteral(" of variable \"%1\"").arg(v.Name.left(40));
        };
        ok = ok && w.text(v.Name, [&] { return of(QStringLiteral("name")); }) &&
             w.text(v.Value, [&] { return of(QStringLiteral("value")); });
        // Written even after a failure, but the bytes are then discarded below.
        w.i32(v.UseCount);
    }
    if (!ok) {
        setError(error, w.error());
        return std::nullopt;
    }
    if (c.Notes)
        w.raw(ToCp1252(*c.Notes + QString(10, u' ')));
    return w.bytes();
}

bool DecodeScriptFile(QIODevice& in, ScriptFileContent& out, QString* error) {
    Reader r(in);
    ScriptFileContent c;
    int16_t actionCount = 0, variableCount = 0;
    QString reserved;
    // FormatVersion is read and kept but not checked.
    bool ok = r.i16(c.FormatVersion) && r.i16(actionCount) && r.i16(variableCount);
    for (int i = 0; ok && i < kReservedTexts; ++i)
        ok = r.text(reserved);
    ok = ok && r.text(c.CarriedText1) && r.text(c.CarriedText2);
    // A file without at least its root action is refused before any record is read.
    if (ok && actionCount < 1)
        ok = r.fail(
            QStringLiteral("it announces %1 actions; a script has at least its root.").arg(actionCount));
    ok = ok && r.count(actionCount, kMinActionBytes, QStringLiteral("actions"));
    for (int i = 0; ok && i < actionCount; ++i) {
        r.setPlace(QStringLiteral("action record %1").arg(i + 1));
        ScriptAction a;
        ok = readAction(r, a);
        // A partly read record is appended, but `c` is discarded on failure, so it never reaches
        // `out`.
        c.Actions.append(std::move(a));
    }
    // A count below 1 means no variable records, as the system has always written and read it.
    if (ok && variableCount > 0)
        ok = r.count(variableCount, kMinVariableBytes, QStringLiteral("variables"));
    // A negative variableCount makes this loop run zero times.
    for (int i = 0; ok && i < variableCount; ++i) {
        r.setPlace(QStringLiteral("variable record %1").arg(i + 1));
        ScriptVariable v;
        ok = r.text(v.Name) && r.text(v.Value) && r.i32(v.UseCount);
        c.Variables.append(std::move(v));
    }
    if (!ok)
        return setError(error, r.error());
    // Whatever follows the variables, up to kMaxNotesRead bytes, is taken as notes; when nothing
    // follows, Notes stays absent.
    const QByteArray notes = in.read(kMaxNotesRead);
    if (!notes.isEmpty())
        c.Notes = Trim(FromCp1252(notes));
    out = std::move(c);
    return true;
}

bool CheckScriptStructure(const QList<ScriptAction>& actions, QString* error) {
    // The root must be an Answer Phone action in first place.
    if (actions.isEmpty() || actions.first().ActionType != ActionCode::AnswerPhone)
        return setError(error, QStringLiteral("its first action is not the Answer Phone action."));
    QSet<QString> keys;
    for (int i = 0; i < actions.size(); ++i) {
        const ScriptAction& a = actions.at(i);
        if (a.Key.isEmpty())
            return setError(error, QStringLiteral("action record %1 has no key.").arg(i + 1));
        if (keys.contains(a.Key))
            return setError(error, QStringLiteral("the key \"%1\" occurs twice.").arg(a.Key.left(40)));
        // Answer Phone actions and actions without a parent stand at the top of the tree.
        if (a.ActionType != ActionCode::AnswerPhone && !a.ChildOf.isEmpty() && !keys.contains(a.ChildOf))
            return setError(error, QStringLiteral("action \"%1\" names a parent \"%2\" that does not come "
                                                  "before it.")
                                       .arg(a.Key.left(40), a.ChildOf.left(40)));
        keys.insert(a.Key);
    }
    return true;
}

bool DecodeBlockFile(QIODevice& in, ActionBlock& out, QString* error) {
    ScriptFileContent c;
    if (!DecodeScriptFile(in, c, error))
        return false;
    // A block needs at least one record between its framing root and closing record.
    if (c.Actions.size() < 3)
        return setError(error, QStringLiteral("it holds %1 action records; a block file holds its root, the "
                                              "block and a closing record.")
                                   .arg(c.Actions.size()));
    // Example: five records give records 2 to 4 as the block.
    QList<ScriptAction> block = c.Actions.mid(1, c.Actions.size() - 2);
    if (!CheckBlockStructure(block, error))
        return false;
    out.Actions = std::move(block);
    out.Variables = std::move(c.Variables);
    return true;
}

bool CheckBlockStructure(const QList<ScriptAction>& block, QString* error) {
    QSet<QString> keys;
    for (const ScriptAction& a : block) {
        if (a.Key.isEmpty() || keys.contains(a.Key))
            return setError(error,
                            QStringLiteral("the key \"%1\" is empty or occurs twice.").arg(a.Key.left(40)));
        keys.insert(a.Key);
    }
    // `later` starts with every key and loses each one as it is passed, so a ChildOf still in it
    // names this record or a later one. Parents outside the block, such as the paste target, pass.
    QSet<QString> later = keys;
    for (const ScriptAction& a : block) {
        if (later.contains(a.ChildOf))
            return setError(error,
                            QStringLiteral("action \"%1\" names a parent that does not come before it.")
                                .arg(a.Key.left(40)));
        later.remove(a.Key);
    }
    return true;
}

std::optional<QByteArray> EncodeSchedule(const QList<AnswerScheduleEntry>& entries, QString* error) {
    Writer w;
    // The count is stored as int32, then per entry the weekday and the two times.
    w.i32(int32_t(entries.size()));
    for (const AnswerScheduleEntry& e : entries) {
        w.i32(e.Weekday);
        if (!w.text(e.FromTime, [] { return QStringLiteral("start time of an answer period"); }) ||
            !w.text(e.ToTime, [] { return QStringLiteral("end time of an answer period"); })) {
            setError(error, w.error());
            return std::nullopt;
        }
    }
    return w.bytes();
}

bool DecodeSchedule(QIODevice& in, QList<AnswerScheduleEntry>& out, QString* error) {
    Reader r(in);
    int32_t count = 0;
    // A negative count or one the remaining bytes cannot hold is refused before the loop.
    bool ok = r.i32(count) && r.count(count, kMinScheduleEntryBytes, QStringLiteral("answer periods"));
    QList<AnswerScheduleEntry> entries;
    for (int i = 0; ok && i < count; ++i) {
        r.setPlace(QStringLiteral("answer period %1").arg(i + 1));
        AnswerScheduleEntry e;
        ok = r.i32(e.Weekday) && r.text(e.FromTime) && r.text(e.ToTime);
        entries.append(std::move(e));
    }
    if (!ok)
        return setError(error, r.error());
    // Entries replace `out` only after every record has been read.
    out = std::move(entries);
    return true;
}

QString SchedulePathFor(const QString& scriptPath) {
    // Example: "a.CFE" gives "a.tim", while "a.txt" gives "a.txt.tim".
    if (scriptPath.endsWith(QStringLiteral(".cfe"), Qt::CaseInsensitive))
        return scriptPath.left(scriptPath.size() - 4) + QStringLiteral(".tim");
    return scriptPath + QStringLiteral(".tim");
}

} // namespace calvora
