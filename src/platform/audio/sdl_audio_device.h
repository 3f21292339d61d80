#pragma once
// The SDL audio device that pulls the mixer. Independent of the video backend.

namespace vq::audio {

// Opens the default device (16-bit stereo, the rate the device prefers, 44100 asked) and
// starts pulling the mixer. False, with a log line, when there is no usable device.
bool OpenAudioDevice();
void CloseAudioDevice();
bool AudioDeviceOpen();

}  // namespace vq::audio
