/*
 * Turns the calvora-phone command line into one JSON request, sends it over the local socket and
 * passes on the server's events. ParseArguments checks options and files up front and builds an
 * object with the command, the line, and either steps or a policy. start() arms the timeout and
 * connects, sendRequest() writes the request once the listener has been checked, and readEvents()
 * reads the reply line by line. finish() ends on the first end event, error or timeout; m_done
 * then makes every later outcome a no-op.
 */
#include "platform/tapi/sim/PhoneClient.h"

#include "base/Timer.h"
#include "platform/media/Dtmf.h"
#include "platform/media/WaveFile.h"
#include "platform/tapi/sim/FarEndPeer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <algorithm>
#include <cmath>
#include <utility>

namespace calvora::tapi {

// The exit codes listed here, 0, 1, 2 and 64, are the values of kDone, kError, kTimeout and
// kUsage.
QString PhoneClient::Usage() {
    return QStringLiteral(
        "Usage:\n"
        "  calvora-phone call LINE --from NUMBER [--name NAME] [--wait SECONDS] [--digits DIGITS]\n"
        "                [--play FILE] [--record FILE] [--hangup-after SECONDS] [--timeout SECONDS]\n"
        "                [--send-fax FILE.tif] [--identity DIRECTORY-ID] [--chat TEXT]\n"
        "  calvora-phone expect-call LINE [--answer|--busy|--no-answer] [--record FILE] [--timeout SECONDS]\n"
        "  calvora-phone expect-call [LINE] --number NUMBER [--answer|--busy|--no-answer] [--record FILE]\n"
        "                [--timeout SECONDS]\n"
        "  calvora-phone expect-call [LINE] --number NUMBER --receive-fax FILE.tif [--timeout SECONDS]\n"
        "  calvora-phone --help\n"
        "\n"
        "Drives the far end of the simulated telephone lines of the calvora running for this user\n"
        "(the program folder is $CALVORA_HOME when set).\n"
        "\n"
        "call         rings LINE (its number 201..204, its index 1..4 or its name) from NUMBER. Once the\n"
        "             line answers, the steps --wait, --digits (sent as touch tones) and --play (a wave\n"
        "             file played into the call) run in the order given. --record records everything\n"
        "             the line plays for the whole call. --hangup-after hangs up that many seconds after\n"
        "             the answer; the call also ends when the line hangs up. On an IP line\n"
        "             --identity sends the caller's directory ID (with --from as its address and --name\n"
        "             as its name) while the call rings, and --chat sends a chat line as a step.\n"
        "expect-call  waits for the call the program places on LINE and answers it (the default),\n"
        "             refuses it as busy, or lets it ring (--no-answer); --record records what the\n"
        "             line plays. With --number it waits for the program's call to NUMBER, on LINE or\n"
        "             on whichever line places it (a transfer, a message-waiting call-out).\n"
        "--send-fax   (call) the far end is a fax machine: once the line answers it sends the pages of\n"
        "             the fax TIFF, then hangs up; --from may then be left out.\n"
        "--receive-fax (expect-call) answers the program's fax call to NUMBER (--number), on LINE or\n"
        "             on whichever line places it, receives the fax into FILE.tif and hangs up.\n"
        "\n"
        "One line is printed per event (ringing, answered, digits sent, played, digit received,\n"
        "dialled number, fax sent or received, caller identity and chat lines of IP calls, remote\n"
        "hang-up). --timeout ends the wait (default 300 seconds).\n"
        "Exit status: 0 done, 1 error (no running program, unknown line, a step failed), 2 timeout,\n"
        "64 wrong command line.\n");
}

// Checks the arguments in one pass and stops at the first problem. Example: "call 2 --from 555
// --wait 1.5 --digits 12#" gives {command:"call", line:"2", from:"555",
// steps:[{wait:1500},{digits:"12#"}]}. The timeout is set to its default before the --help return,
// so help still reports 300000 ms.
QJsonObject PhoneClient::ParseArguments(const QStringList& args, QString* error, bool* help, int* timeoutMs) {
    *help = args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
    *timeoutMs = 300000;
    if (*help)
        return {};
    auto fail = [error](const QString& text) {
        *error = text;
        return QJsonObject();
    };
    // args.value gives an empty string for a missing entry, so this test can come before the size
    // check.
    const QString command = args.value(0);
    // A call to a number may come on any line: expect-call then needs no line.
    const bool anyLine =
        command == QLatin1String("expect-call") && args.value(1).startsWith(QLatin1String("--"));
    // "expect-call --number 201" has two arguments and passes; a bare "expect-call" stops here.
    if (args.size() < 2)
        return fail(QStringLiteral("A command and a line are needed."));
    if (command != QLatin1String("call") && command != QLatin1String("expect-call"))
        return fail(QStringLiteral("Unknown command \"%1\".").arg(command));
    QJsonObject request{{"command", command}};
    // With anyLine the second argument is already the first option, so no line is stored and the
    // option loop starts at index 1.
    if (!anyLine)
        request.insert("line", args[1]);
    QJsonArray steps;
    QString policy;
    // Up to a day: a larger number cannot be meant and would not fit the milliseconds.
    auto seconds = [](const QString& text, bool* ok) {
        const double s = text.toDouble(ok);
        *ok = *ok && std::isfinite(s) && s >= 0 && s <= kMaxSeconds;
        return *ok ? int(s * 1000) : 0;
    };
    for (int i = anyLine ? 1 : 2; i < args.size(); ++i) {
        const QString opt = args[i];
        const bool isCall = command == QLatin1String("call");
        // A policy may be given only once and only to expect-call; a second one fails, even when
        // it repeats the first.
        if (opt == "--answer" || opt == "--busy" || opt == "--no-answer") {
            if (isCall || !policy.isEmpty())
                return fail(QStringLiteral("%1 belongs to one expect-call.").arg(opt));
            policy = opt.mid(2);
            continue;
        }
        const QStringList valued = {"--from",   "--name",     "--wait",        "--digits",       "--play",
                                    "--record", "--send-fax", "--receive-fax", "--hangup-after", "--timeout",
                                    "--number", "--identity", "--chat"};
        if (!valued.contains(opt))
            return fail(QStringLiteral("Unknown option \"%1\".").arg(opt));
        if (i + 1 >= args.size())
            return fail(QStringLiteral("%1 needs a value.").arg(opt));
        // The value is taken as it stands even when it starts with "--", so "--from --wait" uses
        // "--wait" as the number; only --number refuses such a value.
        const QString value = args[++i];
        bool ok = true;
        // --timeout, --record, the fax options and --number are handled before the !isCall branch,
        // so they get past that check; every option after it belongs to call alone.
        if (opt == "--timeout") {
            *timeoutMs = seconds(value, &ok);
        } else if (opt == "--record") {
            const QFileInfo target(value);
            // The record target may be a new file, but its folder must exist and an existing path
            // must be a file; the path is made absolute so it does not depend on the working
            // folder of whoever reads the request.
            if ((target.exists() && !target.isFile()) || !QFileInfo(target.absolutePath()).isDir())
                return fail(
                    QStringLiteral("Cannot record into \"%1\": it is not a file in an existing folder.")
                        .arg(value));
            request.insert("record", target.absoluteFilePath());
        } else if (opt == "--send-fax" || opt == "--receive-fax") {
            // --send-fax goes only with call and --receive-fax only with expect-call. The stored
            // key is the option without its dashes, and only the file to be sent is checked for
            // reading.
            if (isCall != (opt == "--send-fax"))
                return fail(QStringLiteral("%1 belongs to %2.").arg(opt, isCall ? "expect-call" : "call"));
            if (isCall && !QFileInfo(value).isReadable())
                return fail(QStringLiteral("Cannot read the fax file \"%1\".").arg(value));
            request.insert(opt.mid(2), QFileInfo(value).absoluteFilePath());
        } else if (opt == "--number") {
            if (isCall)
                return fail(QStringLiteral("--number belongs to expect-call."));
            if (value.isEmpty() || value.startsWith(QLatin1String("--")))
                return fail(QStringLiteral("--number needs a value."));
            request.insert("number", value);
        } else if (!isCall) {
            return fail(QStringLiteral("%1 belongs to call.").arg(opt));
        } else if (opt == "--from") {
            request.insert("from", value);
        } else if (opt == "--name") {
            request.insert("name", value);
        } else if (opt == "--wait") {
            // Steps are appended in command-line order, which is the order they run in once the
            // line answers.
            steps.append(QJsonObject{{"wait", seconds(value, &ok)}});
        } else if (opt == "--digits") {
            if (value.isEmpty() ||
                !std::all_of(value.begin(), value.end(), media::DtmfGenerator::isDtmfDigit))
                return fail(
                    QStringLiteral("--digits takes the keys 0-9, *, # and A-D, not \"%1\".").arg(value));
            steps.append(QJsonObject{{"digits", value}});
        } else if (opt == "--chat") {
            steps.append(QJsonObject{{"chat", value}});
        } else if (opt == "--identity") {
            request.insert("identity", value);
        } else if (opt == "--play") {
            // A FIFO or device would never end; anything else must be sound the program can read.
            std::vector<media::Sample> audio;
            if (!QFileInfo(value).isFile() || !media::ReadLineAudio(value, audio))
                return fail(QStringLiteral("Cannot read the wave file \"%1\".").arg(value));
            steps.append(QJsonObject{{"play", QFileInfo(value).absoluteFilePath()}});
        } else if (opt == "--hangup-after") {
            // A delay of 0 becomes 1 ms, so "--hangup-after 0" still sends a positive delay.
            request.insert("hangupAfterMs", std::max(1, seconds(value, &ok)));
        }
        // Only the seconds lambda changes ok, so every other option leaves it true.
        if (!ok)
            return fail(QStringLiteral("%1 needs a number of seconds from 0 to %2, not \"%3\".")
                            .arg(opt)
                            .arg(kMaxSeconds)
                            .arg(value));
    }
    if (command == QLatin1String("call")) {
        // A fax sender may leave out --from; any other call needs a non-empty one.
        if (request.value("from").toString().isEmpty() && !request.contains("send-fax"))
            return fail(QStringLiteral("call needs --from NUMBER."));
        request.insert("steps", steps);
    } else {
        // Both --receive-fax and a missing LINE require --number.
        if ((request.contains("receive-fax") && !request.contains("number")) ||
            (anyLine && !request.contains("number")))
            return fail(QStringLiteral("expect-call needs LINE, or --number NUMBER."));
        // --receive-fax together with --busy or --no-answer fails; with no policy given, it gets
        // "answer" like any other expect-call.
        if (request.contains("receive-fax") && !policy.isEmpty() && policy != QLatin1String("answer"))
            return fail(QStringLiteral("--receive-fax answers the call."));
        request.insert("policy", policy.isEmpty() ? QStringLiteral("answer") : policy);
    }
    return request;
}

// The socket and the timer are children of the client. The error handler below ignores everything
// that arrives after finish().
PhoneClient::PhoneClient(QObject* parent)
    : QObject(parent), m_socket(new QLocalSocket(this)), m_timeout(new calvora::Timer(this)) {
    connect(m_socket, &QLocalSocket::readyRead, this, &PhoneClient::readEvents);
    connect(m_socket, &QLocalSocket::connected, this, &PhoneClient::sendRequest);
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError e) {
        if (m_done)
            return;
        // When the server closes after its last line, the end event may still be in the buffer. It
        // is read first, and only a close with no end event counts as an error.
        if (e == QLocalSocket::PeerClosedError) {
            readEvents();
            if (!m_done) {
                emit errorOutput(QStringLiteral("calvora closed the connection."));
                finish(kError);
            }
            return;
        }
        if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError)
            emit errorOutput(
                QStringLiteral("No running calvora was found (nothing listens at %1).").arg(m_socketPath));
        else
            emit errorOutput(
                QStringLiteral("Cannot reach calvora at %1: %2").arg(m_socketPath, m_socket->errorString()));
        finish(kError);
    });
    connect(m_timeout, &calvora::Timer::timeout, this, [this] {
        emit errorOutput(QStringLiteral("timeout"));
        finish(kTimeout);
    });
}

// The timeout starts before connecting, so a server that accepts and never answers still ends in
// kTimeout.
void PhoneClient::start(const QString& socketPath, const QJsonObject& request, int timeoutMs) {
    m_socketPath = socketPath;
    m_request = request;
    m_timeout->start(timeoutMs);
    m_socket->connectToServer(socketPath);
    // A connection made at once may have been told before this slot was connected to hear it.
    if (m_socket->state() == QLocalSocket::ConnectedState)
        sendRequest();
}

void PhoneClient::sendRequest() {
    if (m_done || m_request.isEmpty())
        return;
    // Taking the request out leaves m_request empty. When both start() and the connected signal
    // reach this method, only the first call sends.
    const QJsonObject request = std::exchange(m_request, QJsonObject());
    // Whoever listens at the socket hears the caller's number, the keys and the files named: only
    // a program of this user does.
    if (const QString refused = RefusedListener(int(m_socket->socketDescriptor()), m_socketPath);
        !refused.isEmpty()) {
        emit errorOutput(refused);
        finish(kError);
        return;
    }
    // The request is one compact JSON object ending in a newline, matching the
    // one-request-per-line protocol.
    m_socket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    m_socket->flush();
}

void PhoneClient::readEvents() {
    // Only whole lines are handled, and a partial line waits for the next readyRead. The loop
    // stops once finish() has run, so lines after the end event are dropped.
    while (!m_done && m_socket->canReadLine()) {
        const QJsonObject o = QJsonDocument::fromJson(m_socket->readLine().trimmed()).object();
        const QString event = o.value("event").toString();
        // The end event's code becomes the exit code. Error texts go to errorOutput and every
        // other event's text goes to output.
        if (event == QLatin1String("end"))
            finish(o.value("code").toInt());
        else if (event == QLatin1String("error"))
            emit errorOutput(o.value("text").toString());
        else
            emit output(o.value("text").toString());
    }
}

void PhoneClient::finish(int code) {
    if (m_done)
        return;
    // m_done is set before abort(), so an error that the abort reports finds the client done and
    // is ignored.
    m_done = true;
    m_timeout->stop();
    m_socket->abort();
    emit finished(code);
}

} // namespace calvora::tapi
