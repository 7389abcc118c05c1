#pragma once
// The start-up check's record of the sets it told as standing without their content ("orphans.told"
// of the program folder, beside "folders.judged"), so that each is told once and not at every
// start. A mailbox folder holds the files of its messages and nothing of the check's own. A line a
// set: the mailbox folder's name, "/", and the set's base name in lower case.
// - A folder the check does not look at again (unchanged since it was last judged) keeps its lines.
// - With no record at all (the first start, or one removed by hand) every folder is looked at, so
//   that a store the check has never looked through is looked through once.
// - Something other than a regular file at the record's name is neither read nor replaced; the
//   check says so (refused()), and the folders' judgement alone keeps a set from being told again.
#include <QString>
#include <QStringList>
#include <map>
#include <set>

namespace calvora {

// The message store check's record ("orphans.told") of the sets it told without their content, so
// each is told once. A folder unchanged since the last start keeps its told sets unlooked at;
// without the record every folder is looked through. Something other than a regular file at the
// record's name is told at every start, neither read nor replaced.
class SetsToldWithoutContent {
public:
    explicit SetsToldWithoutContent(QString recordFile);

    // Whether every folder is to be looked at, unchanged or not: there was no record to read.
    bool everyFolder() const { return !m_read && m_refused.isEmpty(); }
    // Why the record is not used, when something other than a regular file stands at its name; ""
    // otherwise.
    const QString& refused() const { return m_refused; }

    // Notes the set `base` of the mailbox folder `folder` as told; true when it was not told before.
    bool told(const QString& folder, const QString& base);
    // Keeps what the last record holds for a folder not looked at again.
    void keepFolder(const QString& folder);
    // Puts the record in place, where it differs from the one read; false with the reason.
    bool keep(QString* error = nullptr);

private:
    QString m_recordFile;
    bool m_read = false;
    QString m_refused;
    std::map<QString, std::set<QString>> m_last;
    std::map<QString, std::set<QString>> m_next;
};

} // namespace calvora
