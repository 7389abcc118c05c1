#include "base/FileWriters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

namespace {

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// A record is put at its name only in place of a regular file of one name, or where nothing
// stands; at its temporary name "<name>.next" only the file a killed write left is made anew.
// Anything else at either name is refused, named with what it is, and left where it is, and no
// temporary file stays.
TEST(FileWriters, ARecordReplacesOnlyItsOwnFileAndReusesOnlyTheFileAKillLeft) {
    QTemporaryDir dir;
    const QString record = dir.path() + "/folders.judged";
    const QString next = record + ".next";
    const QString other = dir.path() + "/other";
    const auto pipe = [](const QString& at) {
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    };
    const auto folder = [](const QString& at) { return QDir().mkdir(at); };
    const auto link = [&](const QString& at) { return QFile::link(other, at); };
    const auto secondName = [&](const QString& at) {
        return ::link(QFile::encodeName(other).constData(), QFile::encodeName(at).constData()) == 0;
    };
    const struct {
        const char* what;
        QString at;
        std::function<bool(const QString&)> make;
        const char* said;
    } refused[] = {
        {"a link at the record", record, link, " is a link"},
        {"a second name at the record", record, secondName, " is a file with another name too"},
        {"a folder at the record", record, folder, " is a folder"},
        {"a pipe at the record", record, pipe, " is a pipe"},
        {"a folder at the temporary name", next, folder, " is a folder"},
        {"a link at the temporary name", next, link, " is a link"},
        {"a pipe at the temporary name", next, pipe, " is a pipe"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(WriteFileAtomically(other, "his"));
        ASSERT_TRUE(r.make(r.at));
        const QString standing = WhatStandsAt(r.at);
        QString error;
        EXPECT_FALSE(WriteRecord(record, "record\n", FileReplacement::Sync::No, &error));
        EXPECT_EQ(error, r.at + r.said);
        EXPECT_EQ(WhatStandsAt(r.at), standing) << "left where it is";
        EXPECT_EQ(ReadRegularFile(other), QByteArray("his"));
        EXPECT_EQ(Entries(dir.path()).size(), 2) << Entries(dir.path()).join(' ').toStdString();
        QDir(r.at).removeRecursively();
        QFile::remove(r.at);
    }

    // What a killed write left at the temporary name, and the record before it, are replaced.
    const mode_t before = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(next, "cut sho"));
    ASSERT_TRUE(WriteFileAtomically(record, "old\n"));
    QString error;
    EXPECT_TRUE(WriteRecord(record, "record\n", FileReplacement::Sync::No, &error, Readers::OwnerAlone))
        << error.toStdString();
    ::umask(before);
    EXPECT_EQ(ReadRegularFile(record), QByteArray("record\n"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(record).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "a secret's record is the owner's alone";
    EXPECT_EQ(Entries(dir.path()), (QStringList{"folders.judged", "other"}));
}
