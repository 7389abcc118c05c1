// The start-up work on the message store: the check (folders, greetings, marked sets to the recycle
// bin) followed by the count of new messages, on a store of 10,000 messages in 50 mailboxes, one
// in ten of them marked deleted. Target: under one second per iteration.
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
constexpr int kPerMailbox = 200;

void touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// Lays out the marked sets again; the others stay from the first layout.
void layOut(bool everything) {
    QDir(G().folders.messages() + QStringLiteral("recycle bin")).removeRecursively();
    for (int box = 1; box <= kMailboxes; ++box) {
        const QString folder = G().folders.messages() + QStringLiteral("box%1/").arg(1000 + box);
        QDir().mkpath(folder);
        for (int n = 0; n < kPerMailbox; ++n) {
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

void CheckAndCountTheStore(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    ResetSettingsCache();
    G().edition = Edition::forCode(QStringLiteral("4"));
    G().folders = ProgramFolders(dir.path() + QStringLiteral("/"));
    QDir().mkpath(G().folders.root() + QStringLiteral("sysvox"));
    touch(G().folders.root() + QStringLiteral("sysvox/grt.wav"));
    G().databases.voice = std::make_unique<Database>();
    G().databases.voice->open(G().folders.root() + QStringLiteral("voice.mdb"),
                              Database::OpenMode::CreateIfMissing);
    DeliveredSchema::create(*G().databases.voice, DeliveredSchema::Which::Voice);
    for (int box = 1; box <= kMailboxes; ++box)
        G().databases.voice->exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr) VALUES (?)"),
                                  {QString::number(1000 + box)});
    SaveAppSetting(QStringLiteral("settings"), QStringLiteral("DeleteMessage"), QStringLiteral("0"));
    layOut(true);
    for (auto _ : state) {
        MessageStoreCheck(*G().databases.voice, G().folders).CheckMessageStore();
        NewMessages::instance().CountNewMessages(*G().databases.voice, G().folders);
        state.PauseTiming();
        layOut(false);
        state.ResumeTiming();
    }
    state.counters["new_voice"] = NewMessages::instance().NewVoiceCount;
    ResetGlobals();
}

} // namespace

BENCHMARK(CheckAndCountTheStore)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
