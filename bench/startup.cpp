// Start-up of a program with four auto-run scripts, all auto-activated: the start procedure, the
// main window's load and the lines' own start, until every line waits for calls. The program
// folder has been filled by an earlier start. Target: under one second per iteration (the splash
// window's delay comes on top of it).
#include "core/AutoRun.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/Paths.h"
#include "core/Prompts.h"
#include "core/StartProcedure.h"
#include "core/Timer.h"
#include "editor/ScriptWindow.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/SimulatedExchange.h"
#include "telephony/LineControl.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace calvora;

namespace {

bool allWaiting(const MainForm& form, int lines) {
    const QList<ScriptWindow*> windows = form.scriptWindows();
    if (windows.size() != lines)
        return false;
    for (ScriptWindow* w : windows)
        if (w->scriptLine().view().statusText != QLatin1String("Status: Waiting for Incoming Call"))
            return false;
    return true;
}

void StartUpToAllLinesWaiting(benchmark::State& state) {
    constexpr int kLines = 4;
    QTemporaryDir dir;
    qputenv("CALVORA_HOME", (dir.path() + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    ResetSettingsCache();
    SetPrompter(std::make_unique<ConsolePrompter>());
    {
        StartProcedure first(QStringLiteral("4"));
        if (first.run() != StartProcedure::Outcome::Ready) {
            state.SkipWithError(first.failure().toUtf8().constData());
            return;
        }
        const QString script =
            ToStoredPath(G().AppFolder + QStringLiteral("scripts/samples/answermachine.cfe"));
        for (int i = 1; i <= kLines; ++i) {
            AutoRunEntry row{0, script, QStringLiteral("Simulated Modem %1").arg(i), 1, 1};
            AutoRunTable(*G().VoiceDb).insert(row);
        }
        ResetGlobals();
    }
    for (auto _ : state) {
        {
            StartProcedure start(QStringLiteral("4"));
            start.run();
            G().Unattended = true;
            tapi::SimulatedExchange::instance().reload();
            MainForm form;
            form.MDIForm_Load();
            if (!Clock::advanceUntil([&] { return allWaiting(form, kLines); }, 10'000, 5))
                state.SkipWithError("the lines did not all come up");
            // Stopping the lines and closing the program is not part of the start.
            state.PauseTiming();
            for (ScriptWindow* w : form.scriptWindows())
                w->lineControl().Connect_Disconnect();
            Clock::processQueued();
        }
        ResetGlobals();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(StartUpToAllLinesWaiting)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
