#pragma once
// Records what the desktop is asked to open, in place of a browser or mail program.
#include <QList>
#include <QObject>
#include <QUrl>

namespace calvora::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    UrlCatcher();
    ~UrlCatcher() override;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace calvora::test
