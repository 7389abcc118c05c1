/*
 * Decides which message names in a mailbox folder are free. TakenNames lists a folder's entries
 * once, dropping a leading "~" and the last extension and lowering the rest, and NameReservation
 * keeps a program-wide set of lower-case paths held by recordings under way. isFree rejects a base
 * found on disk or whose ".txt" path some holder has. freeCopyName counts a trailing ASCII number
 * upward until isFree accepts a candidate.
 */
#include "voicemail/MessageNames.h"

#include <QDir>

namespace calvora {

namespace {

// freeCopyName tries at most this many numbers past the base's own before it gives up with an
// empty string.
constexpr int kMaxNumber = 1'000'000;

// Every name a line holds, lower case: names in the store match without regard to case.
QSet<QString>& heldNames() {
    static QSet<QString> names;
    return names;
}

} // namespace

bool NameReservation::take(const QString& path) {
    // The same holder taking its own name again succeeds without touching the set; an empty m_path
    // never counts as a match.
    if (path.compare(m_path, Qt::CaseInsensitive) == 0 && !m_path.isEmpty())
        return true;
    if (isHeld(path))
        return false;
    // The old name is given up only after the new one is known to be free, so a failed take leaves
    // the holder with its old name.
    release();
    m_path = path;
    heldNames().insert(path.toLower());
    return true;
}

void NameReservation::release() {
    if (!m_path.isEmpty())
        heldNames().remove(m_path.toLower());
    m_path.clear();
}

bool NameReservation::isHeld(const QString& path) {
    return heldNames().contains(path.toLower());
}

TakenNames::TakenNames(const QString& folder) : m_folder(folder) {
    // Folders and links count: a set cannot have a file where a folder of its name stands.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (QString name : entries) {
        if (name.startsWith(u'~'))
            name.remove(0, 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        m_bases.insert((dot < 0 ? name : name.left(dot)).toLower());
    }
}

bool TakenNames::isFree(const QString& base) const {
    return !m_bases.contains(base.toLower()) &&
           !NameReservation::isHeld(m_folder + u'/' + base + QStringLiteral(".txt"));
}

QString TakenNames::freeCopyName(const QString& base) const {
    if (isFree(base))
        return base.toLower();
    qsizetype digits = base.size();
    while (digits > 0 && base.at(digits - 1).isDigit() && base.at(digits - 1).unicode() < 0x80)
        --digits;
    const QString stem = base.left(digits).toLower();
    const QString number = base.mid(digits);
    bool ok = false;
    const qulonglong first = number.toULongLong(&ok);
    // Candidates are padded to the old number's width. "v11": stem "v", first 11, so "v12" is
    // tried first. "f00" gives "f01". "v99" gives "v100", since padding never cuts. A base with no
    // trailing digits fails toULongLong, so counting starts at 1: "v" gives "v1".
    for (qulonglong n = ok ? first + 1 : 1; n <= (ok ? first : 0) + kMaxNumber; ++n) {
        const QString candidate = stem + QString::number(n).rightJustified(number.size(), u'0');
        if (isFree(candidate))
            return candidate;
    }
    return QString();
}

} // namespace calvora
