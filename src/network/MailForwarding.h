#pragma once
// The copy-queue worker and the SMTP client, taking turns: the worker's timer is off from the start
// of a pass until the client has handled the last mail file of that pass.
#include "network/CopyQueue.h"
#include "network/SmtpClient.h"

namespace calvora {

class MailForwarding : public QObject {
    Q_OBJECT
public:
    MailForwarding(Database& voiceDb, const ProgramFolders& folders, QObject* parent = nullptr)
        : QObject(parent), queue(voiceDb, folders), smtp(folders) {
        connect(&queue, &CopyQueue::handOver, &smtp, &SmtpClient::start);
        connect(&smtp, &SmtpClient::deliveryFinished, this, [this] { queue.CopyTimer.setEnabled(true); });
    }

    CopyQueue queue;
    SmtpClient smtp;
};

} // namespace calvora
