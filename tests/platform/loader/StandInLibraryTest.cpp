// A library on the loader's path that cannot be used, as a broken installation has it: a stand-in
// with the library's name and none of its functions, or one that needs a library found nowhere.
// Each use says which library and which package, through its own error path; nothing passes for
// success.
#include "support/FaxFixtures.h"
#include "support/Waits.h"
#include "support/WaveFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace calvora::test {

namespace {

// What the probe says, run with `folder` on the loader's path.
QString Probe(const QString& folder, const QStringList& args) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_LIBRARY_PATH", folder);
    probe.setProcessEnvironment(env);
    // Away from the build folder, where the needy stand-in finds the library it needs.
    probe.setWorkingDirectory(QDir::tempPath());
    probe.start(QCoreApplication::applicationDirPath() + "/calvora-library-probe", args);
    EXPECT_TRUE(probe.waitForFinished(test::kHangMs)) << args.join(' ').toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(StandInLibraryTest, EachUseNamesTheLibraryAndThePackageAndNothingPassesForSuccess) {
    QTemporaryDir folder;
    const QString wave = folder.path() + "/prompt.wav";
    QFile file(wave);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PcmWaveBytes(22050, 16, 1, Int16Bytes(std::vector<int16_t>(22050, 1000))));
    file.close();
    const QString pages = folder.path() + "/fax.tif";
    MakeFaxPages(pages, 1);
    // A library the tone library needs, present but damaged (cut to nothing).
    const QString damaged = folder.path() + "/damaged";
    ASSERT_TRUE(QDir().mkpath(damaged));
    QFile cut(damaged + "/libtiff.so.6");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.close();
    const QString standin = CALVORA_STANDIN_DIR "/standin";
    // The real libraries first: the probe itself works.
    ASSERT_EQ(Probe("no-such-folder", {"wave", wave}), "read 8000");
    ASSERT_EQ(Probe("no-such-folder", {"keys"}), "heard");
    ASSERT_EQ(Probe("no-such-folder", {"pages", pages}), "pages 1");

    const struct {
        QString folder;
        QStringList use;
        QString said;
    } cases[] = {
        {standin,
         {"wave", wave},
         "error The resampling library cannot be used (libsamplerate.so.0 has no function src_simple); the "
         "package libsamplerate0 needs to be installed again."},
        {standin,
         {"keys"},
         "error The fax and tone library cannot be used (libspandsp.so.2 has no function dtmf_rx_init); the "
         "package libspandsp2 needs to be installed again."},
        {standin,
         {"pages", pages},
         "error The TIFF library cannot be used (libtiff.so.6 has no function TIFFFdOpen); the package "
         "libtiff6 needs to be installed again."},
        // The loader's own reason names the library that is missing, not the one asked for, and
        // the package to install is that one's.
        {CALVORA_STANDIN_DIR "/standin-needy",
         {"keys"},
         "error The fax and tone library cannot be used (standin-gone/libtiff.so.6: cannot open shared "
         "object "
         "file: No such file or directory); the package libtiff6 needs to be installed."},
        // A damaged one is that library's package too.
        {damaged,
         {"keys"},
         "error The fax and tone library cannot be used (" + damaged +
             "/libtiff.so.6: file too short); the package libtiff6 needs to be installed again."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(c.folder, c.use).toStdString(), c.said.toStdString())
            << c.use.join(' ').toStdString();
}

} // namespace calvora::test
