#pragma once
// The system's two databases (voice.mdb, fax.mdb) hold SQLite. Statements written in the Jet
// dialect pass through JetSql::toSqlite; every value that comes from a user, a file, a caller or a
// peer is bound as a parameter, never pasted into the statement.
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace calvora {

// Rows read by one query, fully fetched; field names match without regard to case.
class Recordset {
public:
    Recordset() = default;
    explicit Recordset(QList<QSqlRecord> rows) : m_rows(std::move(rows)) {}
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QSqlRecord& row(int i) const { return m_rows.at(i); }
    QVariant value(int i, const QString& field) const;
    QString text(int i, const QString& field) const; // NULL → ""
    const QList<QSqlRecord>& rows() const { return m_rows; }

private:
    QList<QSqlRecord> m_rows;
};

class Database {
public:
    // CheckedExisting: an existing file the caller has just checked with checkFile(), so the
    // check (a read of the whole file) is not made again.
    enum class OpenMode { ExistingOnly, CreateIfMissing, CheckedExisting };
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file (fs path). ExistingOnly refuses a missing file; both refuse a file that is
    // not a readable SQLite database, with a message naming the file. On a disk without room the
    // file is still opened where it can be read; see onFullDisk().
    bool open(const QString& fsPath, OpenMode mode = OpenMode::ExistingOnly);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }

    // Runs one statement with positional "?" parameters; false with lastError() on failure.
    bool exec(const QString& sql, const QVariantList& params = {});
    // As exec(), for rows that are rebuilt at every start: the commit is not flushed to the disk
    // at once (a power cut may undo it; a crash of the program does not), which spares the lines
    // a disk flush at every change of state. Later ordinary commits flush it with theirs.
    bool execTransient(const QString& sql, const QVariantList& params = {});
    // Runs a query and fetches all rows; an empty set on failure (see lastError()).
    Recordset query(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Row id of the last insert on this connection.
    qint64 lastInsertId() const;
    bool transaction();
    bool commit();
    bool rollback();

    // From now on this connection reads and writes an empty table of its own memory, of the same
    // columns, in place of `table`, which stays in the file as it is; until the connection closes.
    // For rows that live only as long as the program runs, where the file takes no change.
    bool replaceByOwnTable(const QString& table);

    // The columns of `table` in their order; none when there is no such table.
    QStringList columnNames(const QString& table);
    // The columns of every table in their order, by the table's name in lower case.
    QHash<QString, QStringList> columnsOfTables();

    // Checks that a file is a readable SQLite database without changing it, holding
    // `requiredTable` when one is named; "" when it is. A file that cannot be read because its
    // disk is full is named as such, never as damaged.
    static QString checkFile(const QString& fsPath, const QString& requiredTable = QString());

private:
    // The statement in SQLite's dialect: the same few run again and again (the lines' coordination
    // rows, a start's look at every table), so each is translated once.
    const QStringList& sqliteStatements(const QString& sql);

    QHash<QString, QStringList> m_translated;
    QString m_connection;
    QString m_path;
    QString m_lastError;
};

} // namespace calvora
