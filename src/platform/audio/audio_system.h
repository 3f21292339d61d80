#pragma once
// Glue between the sound API, the mixer and the device (platform code and tests only).
namespace vq::audio {

// Opens the device on first use (SDL backend), logs what the audio thread reported and,
// when no device pulls the mixer, advances it by the platform clock. Every sound and
// movie call starts with it.
void ServiceAudio();
// Without a device the sound calls advance the mixer by the platform clock (default on).
// Tests that pull the mixer themselves turn it off.
void SetClockDriven(bool on);
// True when a real device pulls the mixer.
bool DevicePullsMixer();

}  // namespace vq::audio
