#pragma once
// A started program folder with the real voice.mdb, a greeting template and helpers to lay out
// message file sets on disk.
#include "core/Globals.h"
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
        writeFile(G().AppFolder + "sysvox/grt.wav", kTemplate);
    }
    static inline const QByteArray kTemplate = QByteArrayLiteral("RIFF-template-greeting");

    void addMailboxRow(const QString& number) {
        ASSERT_TRUE(G().VoiceDb->exec("INSERT INTO Userinfo (mailboxnr) VALUES (?)", {number}))
            << G().VoiceDb->lastError().toStdString();
    }
    // Files of one mailbox folder, each with its own name as content so moves can be traced.
    void addFiles(const QString& number, const QStringList& names) {
        for (const QString& name : names)
            writeFile(box(number) + "/" + name, name.toUtf8());
    }
    static QString box(const QString& number) { return G().MessagesFolder + "box" + number; }
    static QString bin(const QString& number) { return G().MessagesFolder + "recycle bin/box" + number; }
    static QStringList files(const QString& folder) {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace calvora::test
