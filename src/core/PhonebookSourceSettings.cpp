#include "core/PhonebookSourceSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const SettingsSection kSection(QStringLiteral("ODBC"));

QString read(const char* key, const QString& defaultValue = QString()) {
    return kSection.text(QString::fromLatin1(key), defaultValue);
}

QString labelKey(int i) {
    return QStringLiteral("label") + QString::number(i);
}

} // namespace

PhonebookSourceSettings PhonebookSourceSettings::Read(const QString& bookDefault) {
    PhonebookSourceSettings s;
    const QString unset = QStringLiteral("-1");
    s.Book = read("Book", bookDefault);
    s.connectstring = read("connectstring");
    s.DSN = read("DSN", unset);
    s.UID = read("UID");
    s.PWD = read("PWD");
    s.server = read("server");
    s.database = read("database");
    s.driver = read("driver", unset);
    s.table = read("table");
    for (int i = 0; i < 5; ++i)
        s.labels[i] = kSection.text(labelKey(i), QString());
    return s;
}

void PhonebookSourceSettings::WriteKind(const QString& book) {
    kSection.save("Book", book);
}

void PhonebookSourceSettings::WriteExternal() const {
    kSection.save("Book", BookKind::External);
    kSection.save("connectstring", connectstring);
    kSection.save("DSN", DSN);
    kSection.save("UID", UID);
    kSection.save("PWD", PWD);
    kSection.save("server", server);
    kSection.save("database", database);
    kSection.save("driver", driver);
    kSection.save("table", table);
    for (int i = 0; i < 5; ++i)
        kSection.save(labelKey(i), labels[i]);
}

} // namespace calvora
