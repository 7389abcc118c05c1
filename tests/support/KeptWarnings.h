#pragma once
// The warnings the code under test tells while one of these lives, kept for the case to read
// rather than shown; the handler before it is put back as it goes.
#include <QStringList>
#include <QtGlobal>

namespace calvora::test {

class KeptWarnings {
public:
    KeptWarnings() {
        kept().clear();
        m_before = qInstallMessageHandler(keep);
    }
    ~KeptWarnings() { qInstallMessageHandler(m_before); }
    KeptWarnings(const KeptWarnings&) = delete;
    KeptWarnings& operator=(const KeptWarnings&) = delete;

    const QStringList& all() const { return kept(); }

private:
    static QStringList& kept() {
        static QStringList warnings;
        return warnings;
    }
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            kept().append(text);
    }

    QtMessageHandler m_before = nullptr;
};

} // namespace calvora::test
