#pragma once
// The media side of an IP call: choosing the address's speaker, microphone and camera, selecting
// them on the call's streams, the speaker and microphone levels with echo cancellation, and the
// camera's frame interval and bit rate from the IP phone set-up.
#include "base/Edition.h"
#include "platform/tapi/Tapi.h"

#include <optional>

namespace calvora {

// The capture streams of the last selection, for the level and camera settings.
struct CaptureStreams {
    tapi::StreamPtr audio;
    tapi::StreamPtr video;
};

// Speaker, microphone, then the camera where the address carries video, edition 6 offers it and
// setting "usecamera" is "1".
QList<tapi::TerminalPtr> ChooseTerminals(const tapi::AddressPtr& address, const Edition& edition);
// Selects each terminal on the first stream of its media type and direction; 1 done, 2 failed (a
// terminal without a stream and the ones after it stay unselected).
int selectTerminalsOnStreams(const tapi::CallPtr& call, const QList<tapi::TerminalPtr>& terminals,
                             CaptureStreams& streams);

// log10(level) x 65535, to the nearest whole number; nullopt for a level not above 0.
std::optional<int32_t> LevelToVolume(int level);

struct SoundLevels {
    int speaker = 0;
    int microphone = 0;
    bool speakerOn = true;
    bool muted = false;
};
// "volume" sets the speaker, anything else the microphone (muted: taken off the call); then echo
// cancellation as setting "enableechocancellation" says.
void SetSoundCard(const QString& what, const tapi::CallPtr& call, const tapi::AddressPtr& address,
                  const tapi::StreamPtr& audioCapture, const SoundLevels& levels);
// Frame interval and bit rate of the video capture stream from "camerarefresh" and "picturequality".
void SetCamera(const tapi::StreamPtr& videoCapture);
// A slider position 1 to 5 within a control's range.
int32_t SliderValue(const tapi::Stream::Range& range, int position);

} // namespace calvora
