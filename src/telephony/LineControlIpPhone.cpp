// What a script line does for the dialer window of its edition: the pick-up by the dialer's user,
// and, between IP phones, the caller's identity, chat lines, the call shown in the dialer with its
// video windows, and the levels of the line's speaker and microphone.
#include "core/DebugLog.h"
#include "line/CallData.h"
#include "line/DialerLink.h"
#include "line/LineEvents.h"
#include "platform/tapi/IpPhoneMessages.h"
#include "telephony/LineControl.h"

namespace calvora {

using namespace tapi;

bool LineControl::ipEdition() const {
    return m_context.edition.isIpPhone();
}

// Any prompt and recording are stopped and the events' delay timer is fired first, so none of the
// script's media still runs on the call when it is answered or handed to the dialer.
void LineControl::StopProcess() {
    Trace(m_tag, QStringLiteral("StopProcess"));
    TapiPlayWavestop();
    TapiRecordWaveStop();
    if (m_events)
        m_events->DelayTimer_Timer();
    if (!m_receivedCall)
        return;
    // In the IP editions the connected call is the dialer's at once; elsewhere the script's next
    // step hands it over.
    if (!ipEdition())
        m_run.DialerTalk = true;
    // An offering call is answered here. On the IP editions its terminals are chosen before
    // Answer, so its streams have them when it connects. In any other state on a non-IP edition,
    // DialerTalk is cleared again and the dialer starts talking at once.
    if (m_receivedCall->CallState() == CS_OFFERING) {
        if (ipEdition())
            selectIpTerminals(m_receivedCall);
        const TapiResult r = m_receivedCall->Answer();
        if (r != S_OK)
            logError(QStringLiteral("Scriptform:Stopprocess, ") + QString::number(GetStatus()), r);
    } else if (m_dialer && !ipEdition()) {
        m_run.DialerTalk = false;
        m_dialer->StartTalking();
    }
}

void LineControl::TransmitUserData(const QString& data) {
    if (!m_receivedCall)
        return;
    // Chat text goes out only on a connected call. In any other state, or with no call, it is
    // dropped without a trace.
    if (m_receivedCall->CallState() == CS_CONNECTED)
        m_receivedCall->setCallInfoBuffer(CIB_USERUSERINFO, EncodeUserUserInfo(ChatMessage(data)));
}

void LineControl::onUserUserInfo() {
    Trace(m_tag, QStringLiteral("TE_CALLINFOCHANGE"));
    if (!ipEdition())
        return;
    // The same text is tried both as an identity and as a chat line. With no call the text is
    // empty, so neither parse is fed any data.
    const QString text =
        m_receivedCall ? DecodeUserUserInfo(m_receivedCall->CallInfoBuffer(CIB_USERUSERINFO)) : QString();
    if (const auto identity = ParseIdentity(text)) {
        m_callerDirectoryId = identity->directoryId;
        m_callerIpAddress = identity->ipAddress;
        m_callerNameBlock = identity->nameBlock;
        // The identity reaches the dialer only when this timer fires, which reads the three fields
        // set just above.
        m_updateIpDialerTimer.setEnabled(true);
    }
    if (const auto chat = ParseChat(text); chat && m_dialer)
        m_dialer->UpdateChatBox(QStringLiteral("remote"), *chat);
    if (m_receivedCall)
        m_receivedCall->ReleaseUserUserInfo();
    Trace(m_tag, QStringLiteral("user user info:") + text);
}

void LineControl::UpdateIPDialerTimer_Timer() {
    // One-shot: the timer turns itself off. The fields are cleared even when no dialer shows them,
    // so a later message cannot reuse an earlier caller's identity.
    m_updateIpDialerTimer.setEnabled(false);
    if (m_dialer && m_context.edition.DialerEnabled)
        m_dialer->ChangeStatus(QStringLiteral("extracallerid"), QStringLiteral("hangup"),
                               LineDevice().AddressIndex, m_callerIpAddress, m_callerNameBlock,
                               m_callerDirectoryId);
    m_callerIpAddress.clear();
    m_callerNameBlock.clear();
    m_callerDirectoryId.clear();
}

MediaErrorLog LineControl::mediaLog() {
    // The logger captures this pointer, so it must not be called after the LineControl is gone.
    return [this](const QString& context, TapiResult result) { logError(context, result); };
}

void LineControl::selectIpTerminals(const CallPtr& call) {
    selectTerminalsOnStreams(call, ChooseTerminals(m_address, m_context.edition), m_streams, mediaLog());
}

void LineControl::showIpVideo(const CallPtr& call) {
    OtherPartyCaption caption;
    caption.clearWhenDocked = true;
    // For caller ID 200 and name Desk, the floating caption reads 200,Desk.
    caption.floating = m_run.cCallerID + QLatin1Char(',') + m_run.cCallerName;
    const VideoBoxes boxes = m_dialer ? m_dialer->videoBoxes() : VideoBoxes();
    // The preview terminal is only kept here. The camera timer places it in the dialer's preview
    // box later.
    if (const TerminalPtr preview = ShowVideoWindowTerminals(call, boxes, caption, mediaLog())) {
        m_previewWindow = preview;
        m_setCameraWindowTimer.setEnabled(true);
    }
    SetCamera(m_streams.video, mediaLog());
}

void LineControl::SetCameraWindowTimer_Timer() {
    m_setCameraWindowTimer.setEnabled(false);
    // Without a dialer, the preview gets a default VideoBox. The reference is released after it is
    // shown, so each preview is shown once.
    ShowPreviewWindow(m_previewWindow, m_dialer ? m_dialer->videoBoxes().preview : VideoBox());
    m_previewWindow.reset();
}

void LineControl::SetSoundCard(const QString& what, const SoundLevels& levels) {
    calvora::SetSoundCard(what, m_receivedCall, m_address, m_streams.audio, levels,
                          ZeroSpeakerLevel::KeepsVolume, mediaLog());
}

void LineControl::ShowSoundLevels() {
    const ShownSoundLevels shown = ReadSoundLevels(m_address, mediaLog());
    if (m_dialer)
        m_dialer->showSoundLevels(shown);
}

} // namespace calvora
