#pragma once
// The switchboard's serial call-record output as a real serial device: a pseudo-terminal pair.
// The program reads the slave side; the test writes records to the master side.
#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace calvora::test {

class SwitchboardPort {
public:
    SwitchboardPort() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_slave = QString::fromLatin1(ptsname(m_master));
    }
    ~SwitchboardPort() {
        if (m_master >= 0)
            ::close(m_master);
    }
    SwitchboardPort(const SwitchboardPort&) = delete;
    SwitchboardPort& operator=(const SwitchboardPort&) = delete;

    // The device the program opens; empty when no pseudo-terminal could be had.
    const QString& slaveName() const { return m_slave; }
    void send(const QByteArray& bytes) {
        ASSERT_EQ(::write(m_master, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // A call record: extension in columns 6 to 8, the number from column 80.
    static QByteArray Record(const QString& extension, const QString& number) {
        QString line = QStringLiteral("0312 ") + extension.leftJustified(3) + QString(71, u' ');
        line = line.leftJustified(79, u'.') + number + QStringLiteral("   ");
        return line.toLatin1() + "\r\n";
    }

private:
    int m_master = -1;
    QString m_slave;
};

} // namespace calvora::test
