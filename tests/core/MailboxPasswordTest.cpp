/*
 * Checks that stored mailbox password text is salted and does not contain the digits it was made
 * from, and that only those exact digits match it. Hashing the same digits twice gives two
 * different texts, and each one verifies. Stored text verifies nothing if it is cleartext, empty,
 * or has an emptied or zeroed field, a shortened last field, another scheme name or an extra
 * field.
 */
#include "core/MailboxPassword.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace calvora;

TEST(MailboxPassword, StoredTextMatchesOnlyItsOwnPassword) {
    const QString stored = MailboxPassword::hash(QStringLiteral("4711"));
    EXPECT_TRUE(stored.startsWith(QLatin1String("pbkdf2$")));
    EXPECT_FALSE(stored.contains(QLatin1String("4711")));
    EXPECT_TRUE(MailboxPassword::verify(QStringLiteral("4711"), stored));
    // Digits keyed with a leading zero are another password, as on the phone.
    for (const char* wrong : {"04711", "471", "47110", "", "4712"})
        EXPECT_FALSE(MailboxPassword::verify(QString::fromLatin1(wrong), stored)) << wrong;
}

TEST(MailboxPassword, EachHashHasItsOwnSalt) {
    const QString a = MailboxPassword::hash(QStringLiteral("100"));
    const QString b = MailboxPassword::hash(QStringLiteral("100"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(MailboxPassword::verify(QStringLiteral("100"), a));
    EXPECT_TRUE(MailboxPassword::verify(QStringLiteral("100"), b));
}

TEST(MailboxPassword, MalformedOrClearStoredTextNeverMatches) {
    const QString good = MailboxPassword::hash(QStringLiteral("1234"));
    // Splitting on '$' gives the scheme name followed by three more fields, and each bad text
    // below rebuilds the stored form with one of them damaged.
    const QStringList parts = good.split(u'$');
    const QStringList bad = {
        QStringLiteral("1234"), // a password left in the clear
        QString(),
        QStringLiteral("pbkdf2$$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2$0$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2$%1$$%2").arg(parts[1], parts[3]),
        QStringLiteral("pbkdf2$%1$%2$%3").arg(parts[1], parts[2], parts[3].left(10)),
        QStringLiteral("md5$%1$%2$%3").arg(parts[1], parts[2], parts[3]),
        good + QStringLiteral("$x"),
    };
    // The right password is tried against every bad text, so a match can only come from the damage
    // being ignored.
    for (const QString& stored : bad)
        EXPECT_FALSE(MailboxPassword::verify(QStringLiteral("1234"), stored)) << stored.toStdString();
}
