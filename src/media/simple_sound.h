#pragma once
// Simple sound playback: one wave file at a time, played through the one
// channel that the looping sound, the picture choice's hover sounds and the
// typing game share.  Starting a sound stops the one before it.
#include <string>
#include <string_view>

namespace kb {

// Flags, combined with |.
inline constexpr unsigned kSoundAsync = 0x1;   // return at once (every sound plays so)
inline constexpr unsigned kSoundLoop = 0x8;    // repeat until stopped
inline constexpr unsigned kSoundNoStop = 0x10; // do nothing while another sound plays

// Plays the wave file at the game path; an empty path stops the current
// sound.  False when the file cannot be played, or with kSoundNoStop while
// a sound plays.  With `traceBy` non-empty, "sound" events record the start
// ("play", or "loop" with kSoundLoop) and, when it is cut off by a stop or
// by the next sound, its stop, each with that "by".
bool PlaySimpleSound(std::string_view cp932Path, unsigned flags, std::string_view traceBy = {});
// Whether a sound plays in the channel now.
bool SimpleSoundPlaying();
// The game path of the sound playing now ("" when none).
std::string SimpleSoundFile();

}  // namespace kb
