#pragma once
// A fax job as a workstation submits it: the send-a-fax window's insert statement into `faxes`,
// cut after the apostrophe that opens the attachment list. The server never runs that text: it
// reads the values out of it, strictly, and inserts them itself with bound values.
#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

struct FaxJobValues {
    QString tofax, toname, tocompany, resolution, sendType;
    // hour, minute, day, month, year; each for `send_*` and again for `a_send_*`.
    QStringList schedule;
    QString subject, coverpage, comments, fromfax, fromphone, fromname, fromcompany;
    int useCallingCard = 0;
    int totalTries = 1;

    // The values of an open statement, or nothing when the text is anything else.
    static std::optional<FaxJobValues> parse(const QString& statement);
};

} // namespace calvora
