#pragma once
// Which names of a mailbox folder are free for a new message. A name (the base "v12" of a set) is
// taken when anything in the folder carries it (a file, a folder or a link, and a fax's work files
// "~" + name), or when a line holds it for a recording under way.
#include <QSet>
#include <QString>

namespace calvora {

// A file name held by one line while it records under it. Names are held program-wide, so two
// lines never pick the same name, not even before any file of it exists.
class NameReservation {
public:
    NameReservation() = default;
    ~NameReservation() { release(); }
    NameReservation(const NameReservation&) = delete;
    NameReservation& operator=(const NameReservation&) = delete;

    // Takes the name (the previous one of this holder is given up); false when another holder has it.
    bool take(const QString& path);
    void release();
    const QString& path() const { return m_path; }

    // Whether any holder has the name; case is ignored.
    static bool isHeld(const QString& path);

private:
    QString m_path;
};

// The base names taken in one folder, listed once; lower case.
class TakenNames {
public:
    explicit TakenNames(const QString& folder);
    // No entry of the folder carries the base and no line holds its ".txt".
    bool isFree(const QString& base) const;
    // The name a copy of the message `base` takes: the base itself when free, else the next free
    // one counting its trailing number upward ("v11" gives "v12", a fax's "f…00" gives "f…01").
    // "" when none is free.
    QString freeCopyName(const QString& base) const;
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    QSet<QString> m_bases;
};

} // namespace calvora
