#pragma once
// A started program folder with the real voice.mdb, a greeting template and helpers to lay out
// message file sets on disk.
#include "core/ProgramContext.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace calvora::test {

class StoreTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        writeFile(G().folders.root() + "sysvox/grt.wav", kTemplate);
    }
    static inline const QByteArray kTemplate = QByteArrayLiteral("RIFF-template-greeting");

    void addMailboxRow(const QString& number) {
        ASSERT_TRUE(G().databases.voice->exec("INSERT INTO Userinfo (mailboxnr) VALUES (?)", {number}))
            << G().databases.voice->lastError().toStdString();
    }
    // Files of one mailbox folder, each with its own name as content so moves can be traced.
    void addFiles(const QString& number, const QStringList& names) {
        for (const QString& name : names)
            writeFile(box(number) + "/" + name, name.toUtf8());
    }
    static QString box(const QString& number) { return G().folders.messages() + "box" + number; }
    static QString bin(const QString& number) { return G().folders.messages() + "recycle bin/box" + number; }
    static QStringList files(const QString& folder) {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace calvora::test
