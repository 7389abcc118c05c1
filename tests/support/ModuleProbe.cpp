// A fresh process for the tests of when a Qt module is loaded: says whether the Qt library behind
// its argument's use is loaded, makes that use ("play" or "record" the sound card, "print" a fax
// into a PDF file, open a "serial" port that does not exist), says again, and tells how it went.
#include "telephony/QtSerialLoader.h"
#include "ui/common/SoundCard.h"
#include "ui/fax/TiffPrinter.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const char* Loaded(const QString& use) {
    const char* library = use == QLatin1String("print")    ? "/libQt6PrintSupport.so"
                          : use == QLatin1String("serial") ? "/libQt6SerialPort.so"
                                                           : "/libQt6Multimedia.so";
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library) ? "yes" : "no";
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QString use = app.arguments().value(1);
    out << "before " << Loaded(use) << Qt::endl;
    QString error;
    bool started = false;
    if (use == QLatin1String("play")) {
        calvora::SoundCard card;
        started = card.start(std::vector<int16_t>(800));
        error = card.error();
    } else if (use == QLatin1String("record")) {
        const std::unique_ptr<calvora::SoundInput> input = calvora::QtSoundDevices().input();
        started = input->start();
        error = input->error();
    } else if (use == QLatin1String("print")) {
        QTemporaryDir folder;
        QImage page(200, 100, QImage::Format_Mono);
        page.fill(1);
        page.save(folder.path() + "/fax.tif", "tiff");
        calvora::TiffPrinter printer;
        printer.setPdfOutput(folder.path() + "/fax.pdf");
        started = printer.PrintTiff(folder.path() + "/fax.tif", QString(), &error);
    } else if (use == QLatin1String("serial")) {
        if (const auto* serial = calvora::QtSerialLoader::program().table()) {
            calvora::qtserial::OpenError failed;
            started = serial->open(QStringLiteral("/dev/calvora-no-such-port"), {}, {}, &failed) != nullptr;
            error = failed.reason;
        } else
            error = calvora::QtSerialLoader::program().error();
    } else {
        out << "usage: calvora-module-probe play|record|print|serial" << Qt::endl;
        return 2;
    }
    out << "after " << Loaded(use) << Qt::endl;
    out << "outcome " << (started ? QStringLiteral("started") : error) << Qt::endl;
    return 0;
}
