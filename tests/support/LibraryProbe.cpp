// A fresh process for the tests of libraries that cannot be used, run with a stand-in library on
// the loader's path: makes one use of the library and says how it went.
//   wave <file>   reads a wave file as line audio: "read <samples>" or "error <reason>"
//   keys          makes a touch-tone detector: "heard" or "error <reason>"
//   pages <file>  counts the pages of a TIFF file: "pages <n>" or "error <reason>"
#include "platform/faxengine/FaxPages.h"
#include "platform/media/Dtmf.h"
#include "platform/media/WaveFile.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const QString use = args.value(0);
    QString error;
    if (use == QLatin1String("wave")) {
        std::vector<calvora::media::Sample> samples;
        if (calvora::media::ReadLineAudio(args.value(1), samples, &error))
            out << "read " << samples.size() << Qt::endl;
    } else if (use == QLatin1String("keys")) {
        calvora::media::DtmfDetector detector;
        error = detector.error();
        if (error.isEmpty())
            out << "heard" << Qt::endl;
    } else if (use == QLatin1String("pages")) {
        const int pages = calvora::faxengine::CountFaxPages({args.value(1)}, &error);
        if (pages > 0)
            out << "pages " << pages << Qt::endl;
    } else {
        out << "usage: calvora-library-probe wave <file> | keys | pages <file>" << Qt::endl;
        return 2;
    }
    if (!error.isEmpty())
        out << "error " << error << Qt::endl;
    return 0;
}
