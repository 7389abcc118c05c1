#pragma once
// The main window's voice-mail commands: each opens its window modally for one use.
#include "line/PortRecord.h"
#include "ui/voicemail/VoiceMailContext.h"

#include <QIcon>
#include <optional>

namespace calvora {

void mAddMailbox_Click(const VoiceMailContext& context);
void mEditMailbox_Click(const VoiceMailContext& context);
void mDeleteMailbox_Click(const VoiceMailContext& context);
void mSetupMessages_Click(const VoiceMailContext& context, const PortList& ports,
                          QString& disconnectRemoveSeconds);
void mViewMessages_Click(const VoiceMailContext& context);
void mOpenEditor_Click(const VoiceMailContext& context);
void mConvertWaveFiles_Click(const VoiceMailContext& context);
// The mailbox list in its "select" use, `defaultBox` preselected: the chosen number, nothing when
// cancelled.
std::optional<QString> SelectMailbox(const VoiceMailContext& context, const QString& defaultBox);

// The picture of the message buttons: "mail" (something new) or "nomail".
QIcon MailPicture(const QString& key);

} // namespace calvora
