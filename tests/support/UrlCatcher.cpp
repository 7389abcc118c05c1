/*
 * While the object lives, its open slot handles desktop requests for the four listed schemes; the
 * destructor removes those handlers.
 */
#include "support/UrlCatcher.h"

#include <QDesktopServices>

namespace calvora::test {

namespace {
const char* const kSchemes[] = {"mailto", "http", "https", "file"};
} // namespace

UrlCatcher::UrlCatcher() {
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlCatcher::~UrlCatcher() {
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace calvora::test
