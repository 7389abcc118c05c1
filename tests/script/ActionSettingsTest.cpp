// The tables of action settings: each names distinct places of the 25, all of its own type.
#include "script/ActionSettings.h"
#include "script/ActionCodes.h"
#include "script/ScriptRecords.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace calvora;

namespace {

// The names each action type's struct of the header declares, and those its table lists.
struct DeclaredTable {
    QString type;
    QStringList declared;
    QStringList listed;
};

QList<DeclaredTable> declaredTables() {
    QFile header(QStringLiteral(CALVORA_TEST_SOURCE_DIR "/../src/script/ActionSettings.h"));
    if (!header.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(header.readAll());
    static const QRegularExpression structs(
        QStringLiteral(R"(struct (\w+Setting) \{\s*(static constexpr int16_t type.*?)\n\};)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression named(QStringLiteral(R"(static constexpr ActionSetting (\w+)\s*\{)"));
    static const QRegularExpression table(QStringLiteral(R"(\btable\[\]\s*=\s*\{([^}]*)\})"));
    QList<DeclaredTable> out;
    for (const QRegularExpressionMatch& s : structs.globalMatch(text)) {
        DeclaredTable t{s.captured(1), {}, {}};
        for (const QRegularExpressionMatch& n : named.globalMatch(s.captured(2)))
            t.declared << n.captured(1);
        for (const QString& name : table.match(s.captured(2)).captured(1).split(u',', Qt::SkipEmptyParts))
            t.listed << name.trimmed();
        out << t;
    }
    return out;
}

} // namespace

TEST(ActionSettings, EachTypesTableNamesDistinctPlacesOfItsOwnType) {
    int named = 0;
    int typesWithSettings = 0;
    for (int16_t type = ActionCode::AnswerPhone; type <= ActionCode::RecognizeSpeech; ++type) {
        typesWithSettings += SettingsOf(type).empty() ? 0 : 1;
        QSet<int> positions;
        for (const ActionSetting& s : SettingsOf(type)) {
            SCOPED_TRACE(testing::Message() << "type " << type << " setting " << s.position);
            EXPECT_EQ(s.type, type);
            EXPECT_GE(s.position, 1);
            EXPECT_LE(s.position, kSettingCount);
            EXPECT_FALSE(positions.contains(s.position)) << "two names for one place";
            EXPECT_TRUE(!s.initialIsPrompt || s.initial) << "a default prompt names its file";
            positions.insert(s.position);
            ++named;
        }
    }
    // Every name a struct declares stands in its table, once: a setting missing there gets no
    // initial value in a new action.
    const QList<DeclaredTable> tables = declaredTables();
    ASSERT_EQ(tables.size(), typesWithSettings) << "each table handed out is read from the header";
    int declared = 0;
    for (const DeclaredTable& t : tables) {
        QStringList sortedDeclared = t.declared;
        QStringList sortedListed = t.listed;
        sortedDeclared.sort();
        sortedListed.sort();
        EXPECT_EQ(sortedListed.join(u' ').toStdString(), sortedDeclared.join(u' ').toStdString())
            << t.type.toStdString();
        declared += int(t.declared.size());
    }
    EXPECT_EQ(declared, named) << "the header's tables are the ones SettingsOf hands out";
    // The hang-up, the outcomes and unknown codes keep nothing in their settings.
    for (int16_t code : {int16_t(1), int16_t(6), int16_t(301), int16_t(2403), ActionCode::HangupNode})
        EXPECT_TRUE(SettingsOf(code).empty()) << code;
}

namespace {

// A Play Greeting read for the mailbox of a Leave Message: what the read finds is no matter.
void ReadAMailboxFromAGreeting() {
    ScriptAction greeting;
    greeting.ActionType = ActionCode::PlayGreeting;
    (void)greeting.setting(LeaveMessageSetting::Mailbox);
}

} // namespace

// Where the code does not know the action's type as it compiles, a setting of another type is a
// fault of the program that fails the test it happens in; one of the action's own type is none.
TEST(ActionSettings, ASettingOfAnotherTypeFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        ReadAMailboxFromAGreeting(),
        "a fault of the program: setting 4 of action type 8 read from an action of type 2");
    ScriptAction message;
    message.ActionType = ActionCode::LeaveMessage;
    message.setting(LeaveMessageSetting::Mailbox) = "100";
    EXPECT_EQ(ActionOf<LeaveMessageSetting>(message).setting(LeaveMessageSetting::Mailbox), "100");
}
