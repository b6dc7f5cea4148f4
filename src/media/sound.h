#pragma once
// The scenario's sound: one-shot wave sounds, the looping wave sound, MIDI
// music, CD tracks and MP3 music, through the media-control commands, the
// simple sound playback and the internal MP3 player; the media poll that
// the frame step runs every idle turn; the two MP3 notices.
#include <memory>
#include <string>

#include "base/fixed_text.h"
#include "media/mp3_player.h"

namespace kb {

struct SoundState {
  int loopSoundActive = 0;          // "＃音ループ" loops through the simple playback
  FixedText<256> loopSoundFile;     // its game path
  int oneShotWavePlaying = 0;       // "wsnd" was opened and started by "＃音"
  int cdLoop = 0;                   // the CD track repeats
  int cdTrack = 0;                  // the track last started by "＃ＣＤ"
  int cdPlaying = 0;                // the CD device is open and polled
  int midiLoop = 0;
  int mp3Loop = 0;
  int internalMp3Playing = 0;       // the internal player holds an opened, started file
  std::unique_ptr<TrackInfo> trackInfo;  // what the internal player's Open filled
  int mp3RuntimeNoticeShown = 0;
};

// Reset at start-up and by ResetAllState; the MP3 mode and the pending
// single-channel notice live in GameConfig.
extern SoundState soundState;

// The one-shot wave playing flag (the animation that moves while it sounds
// reads it).
bool OneShotWavePlaying();

// Command handlers ("＃音のパス" is with the other folders).
void HandleSoundSetting();    // "＃音設定"
void HandleLoopSound();       // "＃音ループ"
void HandleStopSound();       // "＃音止め"
void HandleWaveSound();       // "＃音"
void HandleStopCd();          // "＃ＣＤ止め"
void HandleCd();              // "＃ＣＤ"
void HandleMidi();            // "＃ＭＩＤＩ"
void HandleMp3();             // "＃ＭＰ３"

// Every idle turn of the frame step, also while halted: ends finished
// one-shot waves and CD tracks, repeats looping ones, MIDI and MP3, and
// keeps the looping wave sound alive.
void PollMedia();
// Whether the media poll watches a sound now (one that may end or must be
// repeated), so a waiting main loop still wakes for it now and then.
bool MediaPollHasWork();
// The start scenario begins again: wave and CD sound stop; MIDI and MP3
// go on.
void ResetMediaForRestart();
// The end of the game: every sound stops, the devices and the internal
// player close, and the MIDI and MP3 copies are deleted.
void EndSound();
// Wires the internal player to the wave output device (start-up).
void WireMp3Player();
// Resets SoundState and silences everything (tests, start-up).
void ResetSoundState();

}  // namespace kb
