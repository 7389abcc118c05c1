#pragma once
// The dialer's telephone over the simulated exchange under a one-line edition: the program's core
// started, the lines enumerated, and a dialer on the chosen address.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "dialer/DialerPhone.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/LineAssembly.h"
#include "support/SimulatedLines.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"

#include <QMap>

namespace calvora::test {

class DialerTest : public CalvoraTest {
protected:
    void TearDown() override {
        m_lines.clear();
        m_phones.clear();
        CalvoraTest::TearDown();
    }
    // The core of `edition` with one line per dialer, and `lines` simulated lines of `provider`
    // numbered by `numbers`.
    void start(const QString& edition, const QStringList& numbers, const QString& provider = "unimdm.tsp") {
        startCore(edition);
        G().edition = Edition::forCode(edition, 1);
        const QString section = QStringLiteral("simulatedlines");
        test::SaveAppSetting(section, "count", QString::number(numbers.size()));
        for (int i = 0; i < numbers.size(); ++i) {
            const QString n = QString::number(i + 1);
            test::SaveAppSetting(section, "provider" + n, provider);
            test::SaveAppSetting(section, "number" + n, numbers[i]);
        }
        StartSimulatedLines(exchange());
    }
    // A dialer on address `index`, chosen as the saved device.
    DialerPhone& phone(int index) {
        auto p = std::make_unique<DialerPhone>(G().edition, G().folders, *G().databases.voice);
        p->setScriptLineFinder([this](const QString& tag) { return m_lines.value(tag).get(); });
        const PortList& ports = DeviceCatalogue::instance().ports();
        const QString key = G().edition.isIpPhone() ? "divazuravizdevice" : "dialdevice";
        test::SaveAppSetting("settings", key, ports.value(index).AddressName);
        p->AddPorts(ports);
        m_phones.push_back(std::move(p));
        return *m_phones.back();
    }
    // A running script line on address `index`, reporting to `dialer`.
    ScriptLine& scriptLine(int index, DialerPhone& dialer) {
        std::shared_ptr<ScriptLine> line(CreateScriptLine(int(m_lines.size()) + 1).release());
        // The dialer's own script: wait, then hang up.
        line->document().InitDialerScript(DeviceCatalogue::instance().ports());
        line->document().LineDevice = DeviceCatalogue::instance().ports().value(index);
        dialer.attach(*line);
        m_lines.insert(line->Tag(), line);
        line->line()->Connect_Disconnect();
        EXPECT_TRUE(Clock::advanceUntil([&] { return line->line()->GetStatus() == 3; }, 5000))
            << prompter().messages().join('|').toStdString();
        return *line;
    }
    // Dials what `p` holds, which the telephony layer refuses: the dialer's advice, and Dial again.
    void dialRefused(DialerPhone& p) {
        p.DialHangupButton_Click();
        EXPECT_EQ(prompter().messages(),
                  QStringList{"Could not Dial Number\r\nCheck if the modem is not in use "
                              "by another application or if it switched on"});
        EXPECT_EQ(p.panel().buttonState, "Dial");
        EXPECT_TRUE(p.panel().buttonEnabled);
    }
    bool until(const std::function<bool()>& done, qint64 ms = 30'000) {
        return Clock::advanceUntil(done, ms);
    }

    std::vector<std::unique_ptr<DialerPhone>> m_phones;
    QMap<QString, std::shared_ptr<ScriptLine>> m_lines;
};

} // namespace calvora::test
