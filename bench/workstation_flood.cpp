// A workstation logging in while the workstation server is flooded with password guesses, on the
// real clock: forty threads open connections from random 127.x.y.z addresses, each with one wrong
// login (tests/support/LoginFlood.h). A workstation that logged in before the flood logs in again
// from its address, ten times, a second or two apart.
// - "answered": how many of its logins were answered AUTHORIZED; goal: all ten.
// - "slowest_ms" and "median_ms": from its login sent to the answer; goal: at most 2000 ms.
// - "checks_per_s": logins whose password the server checked, per second of the workstation's
//   logins, its own and the flood's; goal: about one (once guesses pour in, the server checks one
//   login a second).
// - "guesses_per_s": the flood's guesses among those checks: what the turns left to the guessers.
// - "heard_per_s": guesses that heard their answer, per second: a guesser waits a fifth of a second
//   for it, and a guess whose connection went before its turn is not checked at all.
// - "connections_per_s": the flood's pace.
#include "BriefPass.h"
#include "WorkstationServerBench.h"
#include "network/LoginBudget.h"
#include "network/WorkstationServer.h"
#include "support/LoginFlood.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>

using namespace calvora;

namespace {

constexpr int kFloodThreads = 40;
constexpr quint32 kWorkstation = 0x7F000901u; // 127.0.9.1
const QByteArray kGuess = "9999";

// A login from the workstation's address: the milliseconds to its answer, -1 when it was refused
// or closed unanswered.
qint64 WorkstationLogin(quint16 port, int waitMs) {
    const auto [ms, answer] =
        bench::TimedLogin(port, kWorkstation, bench::LoginRequest("101", "555"), waitMs);
    if (!answer.startsWith("<LOGIN RESPONSE>AUTHORIZED")) {
        if (!answer.isEmpty())
            std::fprintf(stderr, "login refused after %.0f ms: %s\n", ms, answer.constData());
        return -1;
    }
    return qint64(ms);
}

void WorkstationLoginDuringAFlood(benchmark::State& state) {
    bench::WorkstationServerSetup setup;
    WorkstationServer server(setup.voice, setup.fax, setup.folders, setup.identity, 10);
    std::atomic<int> checked{0};
    std::atomic<int> guessesChecked{0};
    server.setPasswordCheck([&](const QString& password, const QString& stored) {
        ++checked;
        if (password == QLatin1String(kGuess))
            ++guessesChecked;
        return MailboxPassword::verify(password, stored);
    });
    if (server.listen(0, QStringLiteral("127.0.0.1")) != WorkstationServer::ListenResult::Listening) {
        state.SkipWithError("the server does not listen");
        return;
    }
    const int tries = bench::Rounds(10);
    QList<qint64> answers;
    int connections = 0;
    int checks = 0;
    int guesses = 0;
    int heard = 0;
    qint64 floodMs = 0;
    qint64 floodTotalMs = 0;
    QEventLoop loop;
    // The clients on a thread of their own: the server answers on this one.
    std::thread clients([&] {
        // The workstation has logged in from its address before.
        if (WorkstationLogin(server.port(), test::kHangMs) < 0) {
            QMetaObject::invokeMethod(
                &loop, [&] { loop.exit(1); }, Qt::QueuedConnection);
            return;
        }
        QElapsedTimer flooding;
        flooding.start();
        {
            test::LoginFlood flood(server.port(), bench::LoginRequest("101", kGuess), kFloodThreads);
            // Until the guesses have spent the failures allowed at full speed: from then on they
            // slow every login down.
            test::WaitUntil([&] { return guessesChecked >= LoginBudget::Failures; }, 10);
            const int heardBefore = flood.answers();
            const int checkedBefore = checked;
            const int guessesBefore = guessesChecked;
            const qint64 from = flooding.elapsed();
            for (int i = 0; i < tries; ++i) {
                answers << WorkstationLogin(server.port(), test::kHangMs);
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
            floodMs = flooding.elapsed() - from;
            checks = checked - checkedBefore;
            guesses = guessesChecked - guessesBefore;
            heard = flood.answers() - heardBefore;
            connections = flood.connections();
            floodTotalMs = flooding.elapsed();
        }
        QMetaObject::invokeMethod(
            &loop, [&] { loop.quit(); }, Qt::QueuedConnection);
    });
    for (auto _ : state)
        if (loop.exec() != 0)
            state.SkipWithError("the workstation could not log in before the flood");
    clients.join();
    QList<qint64> answered;
    for (qint64 ms : std::as_const(answers))
        if (ms >= 0)
            answered << ms;
    std::sort(answered.begin(), answered.end());
    state.counters["answered"] = double(answered.size());
    state.counters["tries"] = double(tries);
    state.counters["slowest_ms"] = answered.isEmpty() ? -1 : double(answered.last());
    state.counters["median_ms"] = answered.isEmpty() ? -1 : double(answered.at(answered.size() / 2));
    state.counters["goal_ms"] = 2000;
    state.counters["checks_per_s"] = floodMs > 0 ? checks * 1000.0 / double(floodMs) : 0;
    state.counters["guesses_per_s"] = floodMs > 0 ? guesses * 1000.0 / double(floodMs) : 0;
    state.counters["heard_per_s"] = floodMs > 0 ? heard * 1000.0 / double(floodMs) : 0;
    state.counters["connections_per_s"] = floodTotalMs > 0 ? connections * 1000.0 / double(floodTotalMs) : 0;
    const bool met = answered.size() == tries && !answered.isEmpty() && answered.last() <= 2000;
    state.SetLabel(met ? "within the goal" : "above the goal");
}

} // namespace

BENCHMARK(WorkstationLoginDuringAFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
