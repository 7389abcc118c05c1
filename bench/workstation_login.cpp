// How long the workstation server takes to refuse a wrong login, for a mailbox that exists and for
// one that does not, on the real clock: the answer must not tell a guesser which mailboxes exist.
// Each round starts a server and sends it two wrong logins of each, in turn, from addresses of
// their own (so that no address waits for a failure of its own, and the failures stay below those
// that slow every login down).
// - "known_ms" and "unknown_ms": the median time from a login sent to its answer.
// - "unknown_to_known": their ratio; goal: about one, at least 0.8.
#include "BriefPass.h"
#include "WorkstationServerBench.h"
#include "network/LoginBudget.h"
#include "network/WorkstationServer.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <thread>

using namespace calvora;

namespace {

double Median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times.isEmpty() ? -1 : times.at(times.size() / 2);
}

void WrongLoginByMailbox(benchmark::State& state) {
    bench::WorkstationServerSetup setup;
    const int rounds = bench::Rounds(25);
    constexpr int kLoginsPerRound = 4;
    static_assert(kLoginsPerRound < LoginBudget::Failures);
    QList<double> known;
    QList<double> unknown;
    bool refused = true;
    for (auto _ : state) {
        for (int round = 0; round < rounds && refused; ++round) {
            WorkstationServer server(setup.voice, setup.fax, setup.folders, setup.identity, 3);
            if (server.listen(0, QStringLiteral("127.0.0.1")) != WorkstationServer::ListenResult::Listening) {
                state.SkipWithError("the server does not listen");
                return;
            }
            QEventLoop loop;
            // The logins on a thread of their own: the server answers on this one.
            std::thread client([&] {
                for (int i = 0; i < kLoginsPerRound && refused; ++i) {
                    const bool exists = i % 2 == 0;
                    const quint32 from = 0x7F0A0000u | quint32(round) << 8 | quint32(i + 1); // 127.10.round.i
                    const auto [ms, answer] =
                        bench::TimedLogin(server.port(), from,
                                          bench::LoginRequest(exists ? "101" : "4711", "1"), test::kHangMs);
                    refused = answer == "<LOGIN RESPONSE>FAILED[EOFTQ7311]";
                    (exists ? known : unknown) << ms;
                }
                QMetaObject::invokeMethod(
                    &loop, [&] { loop.quit(); }, Qt::QueuedConnection);
            });
            loop.exec();
            client.join();
        }
    }
    if (!refused) {
        state.SkipWithError("a wrong login was not refused");
        return;
    }
    const double knownMs = Median(known);
    const double unknownMs = Median(unknown);
    state.counters["known_ms"] = knownMs;
    state.counters["unknown_ms"] = unknownMs;
    state.counters["unknown_to_known"] = knownMs > 0 ? unknownMs / knownMs : 0;
    state.counters["goal_ratio"] = 0.8;
    state.SetLabel(knownMs > 0 && unknownMs >= 0.8 * knownMs ? "within the goal" : "below the goal");
}

} // namespace

BENCHMARK(WrongLoginByMailbox)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
