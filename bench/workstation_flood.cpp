// A workstation logging in while the workstation server is flooded with password guesses, on the
// real clock: forty threads open connections from random 127.x.y.z addresses, each with one wrong
// login (tests/support/LoginFlood.h). A workstation that logged in before the flood logs in again
// from its address, ten times, a second or two apart.
// - "answered": how many of its logins were answered AUTHORIZED; goal: all ten.
// - "slowest_ms" and "median_ms": from its login sent to the answer; goal: at most 2000 ms.
// - "guesses_per_s": answers the flood heard per second of the flood (a lower bound of the guesses
//   checked: a guess whose connection another pushed out is checked unheard); goal: about one.
// - "connections_per_s": the flood's pace.
#include "BriefPass.h"
#include "core/DeliveredSchema.h"
#include "core/MailboxPassword.h"
#include "core/ProgramContext.h"
#include "network/WorkstationServer.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "support/LoginFlood.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace calvora;

namespace {

constexpr int kFloodThreads = 40;
constexpr quint32 kWorkstation = 0x7F000901u; // 127.0.9.1

QByteArray LoginRequest(const QByteArray& password) {
    return "<LOGIN><MAILBOX=101><PASSWORD=" + password + "></LOGIN>[EOFTQ7311]";
}

// A login from the workstation's address, answered or not within `waitMs`: the time to its answer
// in milliseconds, -1 when it was refused or closed unanswered.
qint64 WorkstationLogin(quint16 port, int waitMs) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(kWorkstation);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const QByteArray login = LoginRequest("555");
    QElapsedTimer timer;
    timer.start();
    QByteArray answer;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::send(fd, login.constData(), size_t(login.size()), MSG_NOSIGNAL) == login.size()) {
        char buffer[512];
        ssize_t n = 0;
        while (!answer.contains("[EOFTQ7311]") && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, n);
    }
    const qint64 ms = timer.elapsed();
    ::close(fd);
    if (!answer.startsWith("<LOGIN RESPONSE>AUTHORIZED"))
        std::fprintf(stderr, "login unanswered after %lld ms: %s\n", static_cast<long long>(ms),
                     answer.isEmpty() ? std::strerror(errno) : answer.constData());
    return answer.startsWith("<LOGIN RESPONSE>AUTHORIZED") ? ms : -1;
}

void WorkstationLoginDuringAFlood(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    ResetSettingsCache();
    const ProgramFolders folders(dir.path() + QStringLiteral("/"));
    Database voice;
    Database fax;
    voice.open(dir.path() + QStringLiteral("/voice.mdb"), Database::OpenMode::CreateIfMissing);
    fax.open(dir.path() + QStringLiteral("/fax.mdb"), Database::OpenMode::CreateIfMissing);
    DeliveredSchema::create(voice, DeliveredSchema::Which::Voice);
    DeliveredSchema::create(fax, DeliveredSchema::Which::Fax);
    voice.exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr, pasword) VALUES ('101', ?)"),
               {MailboxPassword::hash(QStringLiteral("555"))});
    const FaxIdentity identity;
    WorkstationServer server(voice, fax, folders, identity, 10);
    if (server.listen(0, QStringLiteral("127.0.0.1")) != WorkstationServer::ListenResult::Listening) {
        state.SkipWithError("the server does not listen");
        return;
    }
    const int tries = bench::Rounds(10);
    QList<qint64> answers;
    int connections = 0;
    int guesses = 0;
    qint64 floodMs = 0;
    qint64 floodTotalMs = 0;
    QEventLoop loop;
    // The clients on a thread of their own: the server answers on this one.
    std::thread clients([&] {
        // The workstation has logged in from its address before.
        if (WorkstationLogin(server.port(), 10000) < 0) {
            QMetaObject::invokeMethod(
                &loop, [&] { loop.exit(1); }, Qt::QueuedConnection);
            return;
        }
        QElapsedTimer flooding;
        flooding.start();
        {
            test::LoginFlood flood(server.port(), LoginRequest("9999"), kFloodThreads);
            // Long enough for the guesses to slow every login down.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const int heardBefore = flood.answers();
            const qint64 from = flooding.elapsed();
            for (int i = 0; i < tries; ++i) {
                answers << WorkstationLogin(server.port(), 10000);
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
            floodMs = flooding.elapsed() - from;
            guesses = flood.answers() - heardBefore;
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
    state.counters["guesses_per_s"] = floodMs > 0 ? guesses * 1000.0 / double(floodMs) : 0;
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
