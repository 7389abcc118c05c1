/*
 * Tests how a script line handles an incoming call through the fixture's LineDouble: how many
 * rings it waits by service provider and edition, how it holds back while another line starts,
 * what caller data and variables it shows at the ring and the connect, and how a fax line switches
 * the receive-fax commands. Each test drives the far end with offer, ring, connect and hangUp,
 * then reads the double's request list, the panel history and the line's view.
 */
#include "RuntimeFixture.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"

#include "core/ProgramContext.h"
#include "core/ReceiveFaxCommands.h"
#include "line/LineStatus.h"
#include "platform/settings/Settings.h"
#include "telephony/CoordinationTables.h"
#include "telephony/DeviceCatalogue.h"

using namespace calvora;
using namespace calvora::test;

namespace {

class RingAndAnswerTest : public RuntimeTest {};

TEST_F(RingAndAnswerTest, RingsCountedUntilTheLineAnswers) {
    struct Case {
        const char* name;
        const char* provider;
        const char* rings;
        const char* edition;
        int answeredAtRing; // 0: never
    };
    // Empty or non-numeric ring settings answer at the first ring, an avmtapi line answers at its
    // first ring despite "2", and editions 7 and 11 send no answer within the four rings tried.
    const Case cases[] = {
        {"modem line, two rings", "unimdm.tsp", "2", "4", 2},
        {"no number of rings", "unimdm.tsp", "", "4", 1},
        {"a word as number of rings", "unimdm.tsp", "abc", "4", 1},
        {"ISDN line answers at its one ring event", "avmtapi.tsp", "2", "4", 1},
        {"IP phone edition never answers here", "unimdm.tsp", "1", "7", 0},
        {"answer-phone edition told not to answer", "unimdm.tsp", "1", "11", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G().edition = Edition::forCode(QString::fromLatin1(c.edition));
        // Only the edition 11 case saves the answerphone answer setting as "0", the case expected
        // never to answer.
        if (QLatin1String(c.edition) == QLatin1String("11"))
            test::SaveAppSetting(QStringLiteral("answerphone"), QStringLiteral("answer"),
                                 QStringLiteral("0"));
        // A fresh line and double per case, so requests and panel history from the previous case
        // cannot leak in.
        newLine();
        doc().InitScript({});
        // The first setting of action 1 holds the number of rings to wait before answering.
        test::SettingAt(action(1), 1) = QString::fromLatin1(c.rings);
        m_far->device.ServiceProvider = QString::fromLatin1(c.provider);
        listen();
        m_far->offer();
        int answeredAt = 0;
        // Stops at the first ring that added an "answer" request; answeredAt stays 0 when none of
        // the four rings did.
        for (int ring = 1; ring <= 4 && answeredAt == 0; ++ring) {
            m_far->ring();
            if (m_far->requests.contains(QStringLiteral("answer")))
                answeredAt = ring;
        }
        EXPECT_EQ(answeredAt, c.answeredAtRing);
        // The panel keeps only changes of text, so index 0 is the waiting text from listen() and
        // index 1 the first ringing text.
        EXPECT_EQ(m_panel.value(1), "Status: Ringing (1)") << "every ring is shown, answered or not";
        EXPECT_EQ(m_far->GetStatus(), Status_Ringing);
    }
}

// While the "Index 2" line reports itself booting, the answer is held back; with the ring setting
// at 1, the second ring still sends nothing, and the ring after the boot flag clears sends exactly
// one answer.
TEST_F(RingAndAnswerTest, ALineStartingElsewhereDelaysTheAnswer) {
    test::SettingAt(action(1), 1) = QStringLiteral("1");
    CoordinationTables other(QStringLiteral("Index 2"), *G().databases.voice);
    other.dbsSetBootStatus(true);
    listen();
    m_far->offer();
    m_far->ring();
    m_far->ring();
    EXPECT_FALSE(m_far->requests.contains(QStringLiteral("answer")))
        << "a modem line waits for the next ring";
    other.dbsSetBootStatus(false);
    m_far->ring();
    EXPECT_EQ(m_far->requests.count(QStringLiteral("answer")), 1);

    // A line with one ring event retries every 500 ms while it rings.
    newLine();
    doc().InitScript({});
    m_far->device.ServiceProvider = QStringLiteral("h323.tsp");
    listen();
    other.dbsSetBootStatus(true);
    m_far->offer();
    m_far->ring();
    // 1200 ms spans two 500 ms retries, and both find the other line still booting.
    Clock::advance(1200);
    EXPECT_FALSE(m_far->requests.contains(QStringLiteral("answer")));
    other.dbsSetBootStatus(false);
    Clock::advance(500);
    EXPECT_EQ(m_far->requests.count(QStringLiteral("answer")), 1);
}

// The caller ID is shown at the first ring with empty name and company; the name, company and
// called ID given before the second ring are read at the connect, which also empties "Left" and
// sets RingCount to 0.
TEST_F(RingAndAnswerTest, CallerShownAtTheRingAndVariablesFreshAtTheConnect) {
    addVariable(QStringLiteral("Left"));
    doc().Variables.last().Value = QStringLiteral("from the last call");
    listen();
    m_far->callerId = QStringLiteral("5551234");
    m_far->offer();
    m_far->ring();
    EXPECT_EQ(m_line->view().callerIdText, "CID: 5551234, , ") << "empty name and company keep their places";
    EXPECT_EQ(m_line->events().GetVariableValue(QStringLiteral("CallerID")), "5551234");
    m_far->callerName = QStringLiteral("Ann Lee");
    m_far->callerCompany = QStringLiteral("Acme");
    m_far->calledId = QStringLiteral("200");
    m_far->ring();
    m_far->connect();
    EXPECT_EQ(m_line->events().GetVariableValue(QStringLiteral("Left")), "");
    EXPECT_EQ(m_line->events().GetVariableValue(QStringLiteral("CallerName")), "Ann Lee");
    EXPECT_EQ(m_line->events().GetVariableValue(QStringLiteral("CalledID")), "200");
    EXPECT_EQ(m_line->view().callerIdText, "CID: 5551234, Ann Lee, Acme");
    EXPECT_EQ(m_line->callData().RingCount, 0);
    EXPECT_TRUE(m_line->view().isEnabled(ToolbarKey::StopCallAndDeactivate));

    // Hanging up disables the stop key, clears the caller text and brings back the waiting status.
    m_far->hangUp();
    EXPECT_FALSE(m_line->view().isEnabled(ToolbarKey::StopCallAndDeactivate));
    EXPECT_EQ(m_line->view().callerIdText, "");
    EXPECT_EQ(m_line->view().statusText, "Status: Waiting for Incoming Call");
}

// The catalogue entry for this address must report fax, and the faxdevice setting names it, before
// listen() turns the receive-fax commands on.
TEST_F(RingAndAnswerTest, FaxLineSwitchesTheReceiveFaxCommands) {
    m_far->device.HasFax = true;
    // The fax device is a fax modem of the catalogue.
    AddressDescription modem;
    modem.name = m_far->device.AddressName;
    modem.serviceProvider = QStringLiteral("unimdm.tsp");
    modem.addressTypes = 1;
    modem.hasTerminalSupport = true;
    DeviceCatalogue::instance().EnumerateTapiDevices({modem}, G().edition, G().folders);
    ASSERT_TRUE(DeviceCatalogue::instance().byName(modem.name)->HasFax);
    test::SaveAppSetting(QStringLiteral("settings"), QStringLiteral("faxdevice"), m_far->device.AddressName);
    ReceiveFaxCommands::instance().setEnabled(false);
    listen();
    EXPECT_TRUE(ReceiveFaxCommands::instance().isEnabled());
    m_far->offer();
    m_far->ring();
    EXPECT_FALSE(ReceiveFaxCommands::instance().isEnabled())
        << "a ringing fax line cannot take a fax request";
    // With a fax request pending, the hang-up leaves the commands off.
    m_line->callData().IWantAFaxNow = true;
    m_far->hangUp();
    EXPECT_FALSE(ReceiveFaxCommands::instance().isEnabled()) << "a pending fax request keeps them off";
}

} // namespace
