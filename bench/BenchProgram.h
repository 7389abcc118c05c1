#pragma once
// A benchmark's own program: a program folder and settings folder of its own (nothing of the
// user's is read or touched), nobody at the screen, the start procedure run over them and the
// simulated exchange.
#include "base/Paths.h"
#include "core/AutoRun.h"
#include "core/ProgramContext.h"
#include "core/StartProcedure.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/LineAssembly.h"
#include "support/Waits.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/TapiAddresses.h"
#include "ui/common/QtPrompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace calvora::bench {

class BenchProgram {
public:
    BenchProgram() {
        m_home = m_dir.path() + QStringLiteral("/home/");
        const QString config = m_dir.path() + QStringLiteral("/config");
        QDir().mkpath(m_home);
        qputenv("CALVORA_HOME", m_home.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        // QSettings fixes the user folder once per process; point it at this program's folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        ResetSettingsCache();
        ResetGlobals();
        SetPrompter(std::make_unique<ConsolePrompter>());
    }
    ~BenchProgram() { stop(); }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    bool valid() const { return m_dir.isValid(); }
    // The program folder (file-system form, ending in "/").
    const QString& home() const { return m_home; }

    // Runs the start procedure in edition 4 and installs the exchange; false with failure() set
    // when the program does not come up.
    bool start() {
        m_start = std::make_unique<StartProcedure>(QStringLiteral("4"));
        const bool ready = m_start->run() == StartProcedure::Outcome::Ready;
        G().unattended = true;
        m_exchange = std::make_unique<tapi::SimulatedExchange>();
        m_installedExchange = std::make_unique<tapi::ProviderInstallation>(*m_exchange);
        return ready;
    }
    QString failure() const { return m_start ? m_start->failure() : QString(); }
    // Starts the program and gives line 1 on "Simulated Modem 1" with a fresh script (its first
    // action answers); null with `error` set when the program does not come up.
    std::unique_ptr<ScriptLine> startWithLine1(QString* error) {
        if (!valid() || !start()) {
            *error = QStringLiteral("the program does not start: ") + failure();
            return nullptr;
        }
        EnumerateTapiDevices(G().edition, G().folders);
        std::unique_ptr<ScriptLine> line = CreateScriptLine(1);
        ScriptDocument& doc = line->document();
        doc.InitScript(DeviceCatalogue::instance().ports());
        doc.LineDevice = *DeviceCatalogue::instance().byName(QStringLiteral("Simulated Modem 1"));
        return line;
    }
    // Lays out the program folder once (a first start) with the shipped answermachine.cfe loaded
    // and started at each start on "Simulated Modem 1" to "Simulated Modem `lines`"; an error
    // when it cannot.
    QString prepareAutoRunAnsweringMachines(int lines) {
        if (!valid() || !start())
            return QStringLiteral("the program does not start: ") + failure();
        const QString sample = m_home + QStringLiteral("scripts/samples/answermachine.cfe");
        if (!FileExistsB(sample))
            return QStringLiteral("the shipped sample is missing: ") + sample;
        // A fresh installation already answers on line 1: the list is made anew, one row a line.
        AutoRunTable table(*G().databases.voice);
        for (const AutoRunEntry& row : table.entries())
            if (!table.remove(row.autorunid))
                return QStringLiteral("the auto-run list cannot be written: ") + table.lastError();
        for (int n = 1; n <= lines; ++n) {
            AutoRunEntry entry{0, ToStoredPath(sample), QStringLiteral("Simulated Modem %1").arg(n), 1, 1};
            if (!table.insert(entry))
                return QStringLiteral("the auto-run list cannot be written: ") + table.lastError();
        }
        stop();
        return QString();
    }
    tapi::SimulatedExchange& exchange() { return *m_exchange; }
    // Ends the run: exchange gone, instance lock released, globals and databases closed. The
    // benchmark's lines and windows end before.
    void stop() {
        m_installedExchange.reset();
        m_exchange.reset();
        m_start.reset();
        ResetGlobals();
        ResetSettingsCache();
    }

private:
    QTemporaryDir m_dir;
    QString m_home;
    std::unique_ptr<StartProcedure> m_start;
    std::unique_ptr<tapi::SimulatedExchange> m_exchange;
    std::unique_ptr<tapi::ProviderInstallation> m_installedExchange;
};

// Runs the real event loop until `done` holds or `maxMs` of wall-clock time has passed; returns
// whether `done` held. The loop sleeps while nothing happens; a 10 ms tick bounds each sleep.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int maxMs) {
    QTimer tick;
    tick.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() >= maxMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A fine G3 fax of `pages` pages of text, made by Ghostscript; false when it cannot be made.
inline bool MakeFaxPages(const QString& path, int pages) {
    QProcess gs;
    gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=tiffg3", "-r204x196", "-g1728x2156",
                    "-sOutputFile=" + path, "-"});
    gs.write(
        QStringLiteral("/Helvetica findfont 24 scalefont setfont 1 1 %1 { /n exch def 1 1 60 { /y exch def "
                       "40 y 11 mul moveto (Page ) show n 3 string cvs show ( line ) show y 3 string cvs "
                       "show ( of the benchmark fax) show } for showpage } for\n")
            .arg(pages)
            .toLatin1());
    gs.closeWriteChannel();
    return gs.waitForFinished(test::kHangMs) && gs.exitCode() == 0;
}

// The main program of a benchmark that needs an application (windows, timers, sockets): offscreen
// unless a platform is set, since nobody looks at the windows.
inline int RunBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace calvora::bench
