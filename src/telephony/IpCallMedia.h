#pragma once
// The media side of an IP call, for a script line's call and the dialer's own alike: choosing the
// address's terminals, selecting them on the call's streams with a preview of the own camera,
// listing the terminals a call uses, placing its video windows in the dialer window's boxes or
// letting them float, the speaker and microphone levels with echo cancellation, and the camera's
// frame interval and bit rate from the IP phone set-up.
#include "base/Edition.h"
#include "line/DialerLink.h"
#include "platform/tapi/Tapi.h"

#include <functional>
#include <optional>

namespace calvora {

// Reports a failed step with its context name; the dialer passes failures over without one.
using MediaErrorLog = std::function<void(const QString& context, tapi::TapiResult result)>;

// The capture streams of the last selection, for the level and camera settings.
struct CaptureStreams {
    tapi::StreamPtr audio;
    tapi::StreamPtr video;
};

// Speaker, microphone, a new video window where edition 6 calls an address that carries video,
// and last the camera there when setting "usecamera" is "1".
QList<tapi::TerminalPtr> ChooseTerminals(const tapi::AddressPtr& address, const Edition& edition);
// Selects each terminal on the first stream of its media type and direction, remembers the capture
// streams, then selects a preview of the camera on the video capture stream; 1 done, 2 failed (a
// terminal without a stream and the ones after it stay unselected, and no preview is made).
int selectTerminalsOnStreams(const tapi::CallPtr& call, const QList<tapi::TerminalPtr>& terminals,
                             CaptureStreams& streams, const MediaErrorLog& log = {});

// The terminals on the call's streams and their sub-streams, each once, in stream order; 1 done
// (an empty list for a call without stream control), 2 failed with no list.
int Call_GetTerminalsInUse(const tapi::CallPtr& objITBCC,
                           std::optional<QList<tapi::TerminalPtr>>& rcollTerminals,
                           const MediaErrorLog& log = {});

// The captions the two copies give the other party's window.
struct OtherPartyCaption {
    // The script line empties the caption of a docked window; the dialer leaves it.
    bool clearWhenDocked = false;
    // The caption of a floating window; nullopt leaves the renderer's own.
    std::optional<QString> floating;
};
// Places the call's first video window (the other party) in `boxes.otherParty` and shows it, and
// readies the second (the own camera) in `boxes.preview`, hidden, or leaves both floating as
// setting "floatingwindows" says. Returns the preview's terminal for the camera timer, or null.
tapi::TerminalPtr ShowVideoWindowTerminals(const tapi::CallPtr& call, const VideoBoxes& boxes,
                                           const OtherPartyCaption& caption, const MediaErrorLog& log = {});
// The camera timer: the preview gets the caption "My Camera", is docked in `box` unless the
// windows float, and is shown.
void ShowPreviewWindow(const tapi::TerminalPtr& preview, const tapi::VideoBox& box);

// log10(level) x 65535, to the nearest whole number; nullopt for a level not above 0.
std::optional<int32_t> LevelToVolume(int level);
// A volume as the level buttons show it: tenths of the range, halves to even, at most 9.
int VolumeToLevel(int32_t volume);

struct SoundLevels {
    int speaker = 0;
    int microphone = 0;
    bool speakerOn = true;
    bool muted = false;
};
// How a speaker level not above 0 with the speaker on is set: the script line's copy fails and
// keeps the volume, the dialer's silences the speaker.
enum class ZeroSpeakerLevel { KeepsVolume, Silences };
// "volume" sets the speaker, anything else the microphone (muted: taken off the call); then echo
// cancellation as setting "enableechocancellation" says.
void SetSoundCard(const QString& what, const tapi::CallPtr& call, const tapi::AddressPtr& address,
                  const tapi::StreamPtr& audioCapture, const SoundLevels& levels, ZeroSpeakerLevel zero,
                  const MediaErrorLog& log = {});
// The volumes of the address's speaker and microphone as the level controls show them.
ShownSoundLevels ReadSoundLevels(const tapi::AddressPtr& address, const MediaErrorLog& log = {});
// Frame interval and bit rate of the video capture stream from "camerarefresh" and "picturequality".
void SetCamera(const tapi::StreamPtr& videoCapture, const MediaErrorLog& log = {});
// A slider position 1 to 5 within a control's range.
int32_t SliderValue(const tapi::Stream::Range& range, int position);

} // namespace calvora
