// The start-up work on the message store, on a store of 10,000 and of 50,000 messages in 50
// mailboxes, one in ten of them marked deleted:
// - StartupWaits: what start-up waits for, the check (folders, greetings, unmarked messages, the
//   marked sets gathered) with the count of new messages made from the folders it listed. Target:
//   under 0.3 s per iteration at 50,000.
// - MarkedSetsOnWorker: moving the marked sets to the recycle bin, which the worker thread does
//   while the program already runs.
#include "core/DeliveredSchema.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "voicemail/MessageStoreCheck.h"
#include "voicemail/NewMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace calvora;

namespace {

constexpr int kMailboxes = 50;

void touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// Lays out the marked sets again; the others stay from the first layout.
void layOut(bool everything, int perMailbox) {
    QDir(G().folders.messages() + QStringLiteral("recycle bin")).removeRecursively();
    for (int box = 1; box <= kMailboxes; ++box) {
        const QString folder = G().folders.messages() + QStringLiteral("box%1/").arg(1000 + box);
        QDir().mkpath(folder);
        for (int n = 0; n < perMailbox; ++n) {
            const bool marked = n % 10 == 0;
            if (!marked && !everything)
                continue;
            const QString base = folder + QStringLiteral("v1%1.").arg(n);
            touch(base + QStringLiteral("wav"));
            touch(base + QStringLiteral("txt"));
            touch(base + (marked  ? QStringLiteral("del")
                          : n % 2 ? QStringLiteral("new")
                                  : QStringLiteral("old")));
        }
    }
}

void setUp(int perMailbox) {
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    ResetSettingsCache();
    G().edition = Edition::forCode(QStringLiteral("4"));
    G().folders = ProgramFolders(dir.path() + QStringLiteral("/"));
    QDir(G().folders.messages()).removeRecursively();
    QDir().mkpath(G().folders.root() + QStringLiteral("sysvox"));
    touch(G().folders.root() + QStringLiteral("sysvox/grt.wav"));
    QFile::remove(G().folders.root() + QStringLiteral("voice.mdb"));
    G().databases.voice = std::make_unique<Database>();
    G().databases.voice->open(G().folders.root() + QStringLiteral("voice.mdb"),
                              Database::OpenMode::CreateIfMissing);
    DeliveredSchema::create(*G().databases.voice, DeliveredSchema::Which::Voice);
    for (int box = 1; box <= kMailboxes; ++box)
        G().databases.voice->exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr) VALUES (?)"),
                                  {QString::number(1000 + box)});
    SaveAppSetting(QStringLiteral("settings"), QStringLiteral("DeleteMessage"), QStringLiteral("0"));
    layOut(true, perMailbox);
}

MarkedSetDisposal checkAndCount() {
    qint32 voice = 0;
    qint32 fax = 0;
    MessageStoreCheck check(
        *G().databases.voice, G().folders, {},
        [&](const MessageStore::FolderListing& folder) { NewMessages::CountFolder(folder, voice, fax); });
    check.deferMarkedSets();
    check.CheckMessageStore();
    NewMessages::instance().SetCounts(voice, fax);
    return check.takeMarkedSets();
}

void StartupWaits(benchmark::State& state) {
    const int perMailbox = int(state.range(0)) / kMailboxes;
    setUp(perMailbox);
    for (auto _ : state) {
        benchmark::DoNotOptimize(checkAndCount());
    }
    state.counters["new_voice"] = NewMessages::instance().NewVoiceCount;
    ResetGlobals();
}

void MarkedSetsOnWorker(benchmark::State& state) {
    const int perMailbox = int(state.range(0)) / kMailboxes;
    setUp(perMailbox);
    for (auto _ : state) {
        state.PauseTiming();
        layOut(false, perMailbox);
        MarkedSetDisposal disposal = checkAndCount();
        state.ResumeTiming();
        disposal.run();
    }
    ResetGlobals();
}

} // namespace

BENCHMARK(StartupWaits)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MarkedSetsOnWorker)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
