#pragma once
// Sounds: WAV (PCM, 8 or 16 bit, mono or stereo) and Ogg Vorbis files played through
// the engine's own mixer. Sounds are int handles, -1 for none; every call on a handle
// that failed to load, or was deleted, does nothing and returns -1.
//
// A sound has a number of playback buffers (voices): each PlaySoundMem from the top
// takes a free buffer (or restarts the one started longest ago), so a sound can overlap
// itself that many times. Duplicates share the decoded data.
//
// Volume scale (ChangeVolumeSoundMem, ChangeNextPlayVolumeSoundMem): 0..255, where 0 is
// silent and 255 is the file's own level. Gain = (volume / 255)^2, that is
// 40 * log10(volume / 255) dB: 191 is -5 dB, 127 is -12 dB, 64 is -24 dB. Loudness
// grows roughly in proportion to the value, so fades in steps of equal size sound even.
//
// Sample positions are frames of the sound's own sample rate (one frame = one sample
// per channel), whatever the device rate.
//
// All functions are for the game thread; the mixer plays in the background.
#include <cstdint>
#include <string>

namespace vq {

enum : int {
  DX_SOUNDDATATYPE_MEMNOPRESS = 0,  // decoded completely into memory at load (effects, voices)
  DX_SOUNDDATATYPE_FILE = 3,        // decoded while playing from the file's compressed bytes (music)
};

enum : int {
  DX_PLAYTYPE_NORMAL = 0,  // treated like BACK: the game thread never waits for a sound
  DX_PLAYTYPE_BACK = 1,    // play once in the background
  DX_PLAYTYPE_LOOP = 3,    // loop in the background (see the loop points below)
};

// Creation type used by the following LoadSoundMem calls (default MEMNOPRESS). Only FILE
// streams; every other value decodes into memory.
int SetCreateSoundDataType(int type);
int GetCreateSoundDataType();

// Loads a sound through the content file layer (so also from archives). bufferCount is
// clamped to 1..kMaxSoundBuffers. unionHandle is accepted and ignored. Returns a handle or
// -1 (with a log line naming the file) when the file is missing, is not a supported
// WAV/Ogg file, or is corrupt.
constexpr int kMaxSoundBuffers = 16;
int LoadSoundMem(const std::string& path, int bufferCount = 3, int unionHandle = -1);
// A new handle on the same data (volume and loop points copied), with its own buffers.
int DuplicateSoundMem(int srcHandle, int bufferCount = 3);
int DeleteSoundMem(int handle);
// Deletes every sound.
int InitSoundMem();

// Starts the sound. topPositionFlag true: from the first sample on a free buffer.
// false: resumes the buffer used last from where it was stopped (nothing happens if it
// is still playing). A looping play runs until StopSoundMem.
int PlaySoundMem(int handle, int playType, bool topPositionFlag = true);
// Stops every buffer of the sound; their positions are kept for a resume.
int StopSoundMem(int handle);
// 1 while any buffer of the sound plays, 0 when none does, -1 for a bad handle.
int CheckSoundMem(int handle);

// Volume 0..255 of the sound; applies at once to buffers that are playing.
int ChangeVolumeSoundMem(int volume, int handle);
// Volume 0..255 for the next PlaySoundMem only; later plays use ChangeVolumeSoundMem's.
int ChangeNextPlayVolumeSoundMem(int volume, int handle);
// The volume curve above, as a linear gain 0..1.
float SoundVolumeToGain(int volume);

// Loop points, in frames. A looping play that reaches the loop start position jumps
// back to the loop position and goes on from there, sample-exact. A loop start of 0
// means the end of the sound. So (loop position 44100, loop start 88200) plays frames
// 0..88199, then 44100..88199 again and again.
int SetLoopSamplePosSoundMem(std::int64_t loopPosition, int handle);
int SetLoopStartSamplePosSoundMem(std::int64_t loopStartPosition, int handle);

// Length in frames (-1 for a bad handle) and sample rate of the sound's file.
std::int64_t GetSoundTotalSample(int handle);
int GetSoundFrequency(int handle);

// Closes the audio device and deletes every sound (at shutdown, before the backend quits SDL).
void ShutdownSound();

}  // namespace vq
