#include "core/LibraryCheck.h"

#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "platform/db/Odbc.h"
#include "platform/faxengine/FaxPages.h"
#include "platform/media/Dtmf.h"
#include "platform/media/Resampler.h"
#include "platform/media/WaveFile.h"

namespace calvora {

QStringList UnusableLibraries() {
    QStringList problems;
    for (const QString& problem :
         {media::SoundFileLibraryError(), media::ResamplingLibraryError(), media::ToneLibraryError(),
          faxengine::TiffLibraryError(), OdbcLibraryError()})
        if (!problem.isEmpty())
            problems << problem;
    return problems;
}

QString UnusableLibrariesMessage(const QStringList& problems) {
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Some libraries the program needs cannot be used; what needs them does not "
                          "work until they are installed:\n\n") +
           problems.join(u'\n');
}

LibraryCheck::LibraryCheck(QString program, QStringList arguments, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_arguments(std::move(arguments)) {
    connect(&m_process, &QProcess::finished, this, &LibraryCheck::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            onFinished();
    });
}

void LibraryCheck::start() {
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(m_program, m_arguments);
}

void LibraryCheck::onFinished() {
    QStringList problems;
    for (const QString& line : QString::fromLocal8Bit(m_process.readAllStandardOutput()).split(u'\n'))
        if (!line.trimmed().isEmpty())
            problems << line.trimmed();
    for (const QString& problem : problems)
        LogError(QStringLiteral("main"), 0, problem, QStringLiteral("Main:Libraries"));
    if (!problems.isEmpty())
        Notify(UnusableLibrariesMessage(problems));
    emit finished(problems);
}

} // namespace calvora
