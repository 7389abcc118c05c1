#include "core/PhonebookSourceSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const SettingsSection kSection(QStringLiteral("ODBC"));

QString labelKey(int i) {
    return QStringLiteral("label") + QString::number(i);
}

} // namespace

PhonebookSourceSettings PhonebookSourceSettings::Read(const QString& bookDefault) {
    PhonebookSourceSettings s;
    const QString unset = QStringLiteral("-1");
    s.Book = kSection.text("Book", bookDefault);
    s.connectstring = kSection.text("connectstring");
    s.DSN = kSection.text("DSN", unset);
    s.UID = kSection.text("UID");
    s.PWD = kSection.text("PWD");
    s.server = kSection.text("server");
    s.database = kSection.text("database");
    s.driver = kSection.text("driver", unset);
    s.table = kSection.text("table");
    for (int i = 0; i < 5; ++i)
        s.labels[i] = kSection.text(labelKey(i));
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
