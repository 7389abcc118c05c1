// Qt Multimedia, PrintSupport and SerialPort are loaded only when first used, and a program whose
// module cannot be loaded says so where it would play or print, and goes on.
#include "support/RunnableFolders.h"
#include "support/Waits.h"
#include "ui/common/QtMediaLoader.h"
#include "ui/common/QtPrintLoader.h"
#include "ui/common/SoundCard.h"
#include "ui/fax/TiffPrinter.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

namespace {

// What the probe program (the one built, or `program`) says, by the first word of its lines.
QMap<QString, QString> Probe(const QString& use, const QString& program = {}) {
    QProcess probe;
    probe.start(program.isEmpty() ? QCoreApplication::applicationDirPath() + "/calvora-module-probe"
                                  : program,
                {use});
    EXPECT_TRUE(probe.waitForFinished(test::kHangMs)) << use.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    QMap<QString, QString> said;
    for (const QString& line :
         QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        said.insert(line.section(' ', 0, 0), line.section(' ', 1));
    return said;
}

// A one-page fax to print.
bool SaveBlankFax(const QString& fsPath) {
    QImage page(200, 100, QImage::Format_Mono);
    page.fill(1);
    return page.save(fsPath, "tiff");
}

TEST(ModuleLoadingTest, QtMultimediaIsLoadedWhenTheSoundCardIsFirstUsed) {
    // Whether or not this computer has a sound device: without one the use fails with the
    // device's message, but only after the module was loaded to ask.
    const struct {
        const char* use;
        const char* noDevice;
    } uses[] = {{"play", "There is no sound device on this computer to play on."},
                {"record", "No sound input device was found: nothing can be recorded here."}};
    for (const auto& use : uses) {
        const QMap<QString, QString> said = Probe(use.use);
        EXPECT_EQ(said.value("before"), "no") << use.use;
        EXPECT_EQ(said.value("after"), "yes") << use.use;
        const QString outcome = said.value("outcome");
        EXPECT_TRUE(outcome == "started" || outcome == use.noDevice)
            << use.use << ": " << outcome.toStdString();
    }
}

TEST(ModuleLoadingTest, QtPrintSupportAndSerialPortAreLoadedWhenFirstUsed) {
    const QMap<QString, QString> printed = Probe("print");
    EXPECT_EQ(printed.value("before"), "no");
    EXPECT_EQ(printed.value("after"), "yes");
    EXPECT_EQ(printed.value("outcome"), "started");
    // A port that does not exist is refused by the module, which had to be loaded to say so.
    const QMap<QString, QString> opened = Probe("serial");
    EXPECT_EQ(opened.value("before"), "no");
    EXPECT_EQ(opened.value("after"), "yes");
    EXPECT_NE(opened.value("outcome"), "started");
    EXPECT_FALSE(opened.value("outcome").isEmpty());
}

TEST(ModuleLoadingTest, WithoutTheModuleTheSoundCardNamesWhatCouldNotBeLoaded) {
    QTemporaryDir folder;
    const QString module = folder.path() + "/libcalvora-qtmedia.so";
    QtMediaLoader loader(module);
    SoundCard card(loader);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(card.start(std::vector<int16_t>(800)));
        const QString error = card.error();
        EXPECT_TRUE(
            error.startsWith("The sound card and camera cannot be used: Qt Multimedia could not be loaded"))
            << error.toStdString();
        EXPECT_TRUE(error.contains(module)) << error.toStdString();
        EXPECT_TRUE(card.finished());
    }
    EXPECT_EQ(loader.table(), nullptr);
}

TEST(ModuleLoadingTest, WithoutTheModulePrintingNamesWhatCouldNotBeLoaded) {
    QTemporaryDir folder;
    const QString fax = folder.path() + "/fax.tif", module = folder.path() + "/libcalvora-qtprint.so";
    ASSERT_TRUE(SaveBlankFax(fax));
    QtPrintLoader print(module);
    TiffPrinter printer(print);
    printer.setPdfOutput(folder.path() + "/fax.pdf");
    QString error;
    EXPECT_FALSE(printer.PrintTiff(fax, QString(), &error));
    EXPECT_TRUE(error.startsWith("Printing is not possible: Qt PrintSupport could not be loaded"))
        << error.toStdString();
    EXPECT_TRUE(error.contains(module)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(folder.path() + "/fax.pdf"));
}

// A module beside the program runs as this user: one that another user owns or may change is not
// loaded, and printing says why.
TEST(ModuleLoadingTest, AModuleOthersCouldHaveChangedIsNotLoaded) {
    QString why;
    const auto folder = test::RunnableTemporaryDir(&why);
    if (!folder)
        GTEST_SKIP() << why.toStdString();
    const QString fax = folder->path() + "/fax.tif", module = folder->path() + "/libcalvora-qtprint.so";
    ASSERT_TRUE(SaveBlankFax(fax));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/libcalvora-qtprint.so", module));
    const struct {
        int mode;
        unsigned owner;
        const char* refusal;
    } cases[] = {{0666, ::geteuid(), "can be changed by other users"},
                 {0664, ::geteuid(), "can be changed by other users"},
                 {0755, 65534, "belongs to another user"},
                 {0755, ::geteuid(), nullptr}};
    for (const auto& c : cases) {
        if (c.owner != ::geteuid() && ::geteuid() != 0)
            continue; // giving a file away needs the superuser
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << " owner " << std::dec << c.owner);
        ASSERT_EQ(::chown(QFile::encodeName(module).constData(), c.owner, gid_t(-1)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(module).constData(), mode_t(c.mode)), 0);
        QtPrintLoader print(module);
        TiffPrinter printer(print);
        QFile::remove(folder->path() + "/fax.pdf");
        printer.setPdfOutput(folder->path() + "/fax.pdf");
        QString error;
        const bool printed = printer.PrintTiff(fax, QString(), &error);
        if (!c.refusal) {
            EXPECT_TRUE(printed) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(printed);
        EXPECT_TRUE(error.startsWith("Printing is not possible: Qt PrintSupport could not be loaded"))
            << error.toStdString();
        EXPECT_TRUE(error.contains(module + " " + c.refusal)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(folder->path() + "/fax.pdf"));
    }
}

// A module left beside the program by a build of another version (or one from before modules
// carried their interface), or another module under its name, is refused before it is called, and
// printing names the file and why.
TEST(ModuleLoadingTest, AModuleOfAnotherVersionBesideTheProgramIsRefused) {
    const QString built = QCoreApplication::applicationDirPath();
    const struct {
        const char* what;
        QString module;
        bool refused;
    } cases[] = {
        {"this build's module", built + "/libcalvora-qtprint.so", false},
        {"a module of another version", CALVORA_STALE_MODULE_DIR "/libcalvora-qtprint.so", true},
        {"another module", built + "/libcalvora-qtserial.so", true},
        {"a library that carries no interface", CALVORA_STANDIN_DIR "/standin/libsamplerate.so.0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        const auto folder = test::RunnableTemporaryDir(&why);
        if (!folder)
            GTEST_SKIP() << why.toStdString();
        const QString program = folder->path() + "/calvora-module-probe",
                      module = folder->path() + "/libcalvora-qtprint.so";
        ASSERT_TRUE(QFile::copy(built + "/calvora-module-probe", program));
        ASSERT_TRUE(QFile::copy(c.module, module));
        const QString outcome = Probe("print", program).value("outcome");
        const QString expected =
            c.refused ? "Printing is not possible: Qt PrintSupport could not be loaded (" + module +
                            " was built for another version of the program and is not loaded)."
                      : QString("started");
        EXPECT_EQ(outcome.toStdString(), expected.toStdString());
    }
}

} // namespace
