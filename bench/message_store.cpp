// The start-up work on the message store, on a store of messages in 50 mailboxes, one in ten of
// them marked deleted:
// - StartupWaitsAgainstFind (50,000 and 200,000 messages): what start-up waits for, the start's
//   removal of leftovers and the check (folders, greetings, leftovers, unmarked messages, the marked
//   sets gathered, what the folders hold judged) with the count of new messages made from the
//   folders it listed, against the floor: `find`, run as a process, listing the names of the same
//   folders once. The two run alternately; "check_ms" and "find_ms" are their times per run, and
//   "entries_judged" how many entries the check looked at one by one. Each runs on one core (as on
//   a machine whose other cores are busy) and on all, and either as a first start (no record of
//   folders judged clean, and each mailbox folder holding the work files a program that ended
//   mid-way leaves, so every folder is judged whole) or as a start over a store unchanged since the
//   last start. The goal "check_goal_ms" is the floor: the check costs no more than listing the
//   names once, over an unchanged store on any cores and at a first start on all cores; at a first
//   start on one core, looking at each entry's owner costs more than the listing, and there is no
//   goal.
// - MarkedSetsOnWorker: moving the marked sets to the recycle bin, which the worker thread does
//   while the program already runs.
#include "BriefPass.h"
#include "core/DeliveredSchema.h"
#include "core/ProgramContext.h"
#include "core/StartProcedure.h"
#include "platform/settings/Settings.h"
#include "support/DiskClock.h"
#include "support/StoredSettings.h"
#include "voicemail/MessageStoreCheck.h"
#include "voicemail/NewMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sched.h>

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

// The messages a mailbox holds in the store laid out; 0 when none is.
int laidOut = 0;

// Lays out a store of `perMailbox` messages a mailbox, unless it is laid out already.
void setUp(int perMailbox) {
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    ResetSettingsCache();
    G().edition = Edition::forCode(QStringLiteral("4"));
    G().folders = ProgramFolders(dir.path() + QStringLiteral("/"));
    const bool anew = laidOut != perMailbox;
    if (anew) {
        QDir(G().folders.messages()).removeRecursively();
        QDir().mkpath(G().folders.root() + QStringLiteral("sysvox"));
        touch(G().folders.root() + QStringLiteral("sysvox/grt.wav"));
        QFile::remove(G().folders.root() + QStringLiteral("voice.mdb"));
    }
    G().databases.voice = std::make_unique<Database>();
    G().databases.voice->open(G().folders.root() + QStringLiteral("voice.mdb"),
                              Database::OpenMode::CreateIfMissing);
    if (!anew)
        return;
    DeliveredSchema::create(*G().databases.voice, DeliveredSchema::Which::Voice);
    for (int box = 1; box <= kMailboxes; ++box)
        G().databases.voice->exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr) VALUES (?)"),
                                  {QString::number(1000 + box)});
    test::SaveAppSetting(QStringLiteral("settings"), QStringLiteral("DeleteMessage"), QStringLiteral("0"));
    layOut(true, perMailbox);
    laidOut = perMailbox;
}

// Holds this thread, and what it starts (the check's threads, `find`), to one core of those it may
// run on, for the scope.
class OnOneCore {
public:
    explicit OnOneCore(bool hold) {
        CPU_ZERO(&m_allowed);
        if (!hold || ::sched_getaffinity(0, sizeof(m_allowed), &m_allowed) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_allowed)) {
                CPU_SET(cpu, &one);
                break;
            }
        m_held = ::sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~OnOneCore() {
        if (m_held)
            ::sched_setaffinity(0, sizeof(m_allowed), &m_allowed);
    }
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;

private:
    cpu_set_t m_allowed;
    bool m_held = false;
};

// What a program that ended during a fax reception, a fax sending and a recording leaves.
void plantLeftovers() {
    for (int box = 1; box <= kMailboxes; ++box) {
        const QString folder = G().folders.messages() + QStringLiteral("box%1/").arg(1000 + box);
        touch(folder + QStringLiteral("~f20260302090000.part"));
        touch(folder + QStringLiteral("~sending-a1b2c3.part"));
        touch(folder + QStringLiteral(".v11.wav.0123456789ab.part"));
    }
}

// How many entries the last check judged one by one.
qsizetype entriesJudged = 0;

MarkedSetDisposal checkAndCount() {
    qint32 voice = 0;
    qint32 fax = 0;
    MessageStoreCheck check(
        *G().databases.voice, G().folders, {},
        [&](const MessageStore::FolderListing& folder) { NewMessages::CountFolder(folder, voice, fax); });
    check.deferMarkedSets();
    check.CheckMessageStore();
    entriesJudged = check.entriesJudged();
    NewMessages::instance().SetCounts(voice, fax);
    return check.takeMarkedSets();
}

// The start's work on the store, in milliseconds.
double startupWaits() {
    QElapsedTimer timer;
    timer.start();
    RemoveTemporaryLeftovers(G().folders, *G().databases.voice, MailboxLeftovers::RemovedByTheStoreCheck);
    benchmark::DoNotOptimize(checkAndCount());
    return double(timer.nsecsElapsed()) / 1e6;
}

// `find` listing the names of the store once; in milliseconds, -1 when it failed. Its names go
// to the null device, so that only the listing is counted.
double findListing() {
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {G().folders.messages()});
    const bool listed =
        find.waitForFinished(-1) && find.exitStatus() == QProcess::NormalExit && find.exitCode() == 0;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return listed ? ms : -1;
}

void StartupWaitsAgainstFind(benchmark::State& state) {
    const int perMailbox = int(state.range(0)) / kMailboxes;
    const bool oneCore = state.range(1) == 1;
    const bool unchanged = state.range(2) == 1;
    setUp(perMailbox);
    const OnOneCore held(oneCore);
    const QString record = G().folders.file(QStringLiteral("folders.judged"));
    if (unchanged) {
        // The last start: it removed what it found and judged the store, which has rested since
        // for longer than a tick of the disk's clock.
        startupWaits();
        test::LetTheDiskClockPass(G().folders.messages(), G().folders.root());
        startupWaits();
    }
    double checkMs = 0;
    double findMs = 0;
    qsizetype judged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!unchanged) {
            plantLeftovers();
            QFile::remove(record);
        }
        state.ResumeTiming();
        checkMs += startupWaits();
        judged += entriesJudged;
        const double floor = findListing();
        if (floor < 0) {
            state.SkipWithError("find did not list the store");
            break;
        }
        findMs += floor;
    }
    const double runs = double(state.iterations());
    state.counters["check_ms"] = checkMs / runs;
    state.counters["find_ms"] = findMs / runs;
    state.counters["entries_judged"] = double(judged) / runs;
    state.counters["new_voice"] = NewMessages::instance().NewVoiceCount;
    if (unchanged || !oneCore) {
        state.counters["check_goal_ms"] = findMs / runs;
        state.SetLabel(checkMs <= findMs ? "within the goal" : "above the goal");
    } else {
        state.SetLabel("first start on one core: no goal");
    }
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
    // The store is changed: the next benchmark lays it out anew.
    laidOut = 0;
    ResetGlobals();
}

} // namespace

// Laying out a store takes minutes at 200,000 messages: the brief pass takes the smaller store.
void StoreSizes(benchmark::internal::Benchmark* b, int small, int large) {
    b->Arg(small);
    if (!bench::BriefPass())
        b->Arg(large);
}

// Every case of a store size, for each size in turn: the store is laid out once for them all.
void StoreStarts(benchmark::internal::Benchmark* b) {
    b->ArgNames({"messages", "one_core", "unchanged"});
    for (const int messages : {50000, 200000}) {
        if (messages == 200000 && bench::BriefPass())
            break;
        for (const int oneCore : {1, 0})
            for (const int unchanged : {0, 1})
                b->Args({messages, oneCore, unchanged});
    }
}

BENCHMARK(StartupWaitsAgainstFind)
    ->Apply(StoreStarts)
    ->Iterations(bench::Rounds(5))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(MarkedSetsOnWorker)
    ->Apply([](benchmark::internal::Benchmark* b) { StoreSizes(b, 10000, 50000); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
