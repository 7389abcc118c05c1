// A fresh process for the test of when Qt Multimedia is loaded: says whether it is loaded, uses the
// sound card as its argument asks ("play" or "record"), says again, and tells how the use went.
#include "ui/common/SoundCard.h"
#include "ui/voicemail/SoundCard.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

bool MultimediaLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libQt6Multimedia.so");
}

const char* YesNo(bool yes) {
    return yes ? "yes" : "no";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "before " << YesNo(MultimediaLoaded()) << Qt::endl;
    const QString use = app.arguments().value(1);
    QString error;
    bool started = false;
    if (use == QLatin1String("play")) {
        calvora::SoundCard card;
        started = card.play(std::vector<int16_t>(800), 8000, &error);
    } else if (use == QLatin1String("record")) {
        const std::unique_ptr<calvora::SoundInput> input = calvora::QtSoundDevices().input();
        started = input->start();
        error = input->error();
    } else {
        out << "usage: calvora-qtmedia-probe play|record" << Qt::endl;
        return 2;
    }
    out << "after " << YesNo(MultimediaLoaded()) << Qt::endl;
    out << "outcome " << (started ? QStringLiteral("started") : error) << Qt::endl;
    return 0;
}
