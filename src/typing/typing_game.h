#pragma once
// The typing game: "＃タイピング" shows a question in a window in the middle
// of the screen with the key sequence of its answer below it; the player
// types the sequence, each typed character turns red, every key sounds a
// key or a miss sound, and once the last key is typed the scenario goes on,
// optionally with the time it took in a numeric variable.
//
// While an exercise runs, waitState.typingGameRunning holds the
// interpreter; the window procedure hands every key it does not use itself
// to TypingKey, and the composition draws the window (DrawTyping).
#include <cstdint>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "core/scenario_store.h"
#include "platform/text_renderer.h"
#include "typing/typing_keys.h"

namespace kb {

struct Surface;

inline constexpr int kTypingFontHeight = 40;
// A sound file larger than this is not held in memory: it is played by
// name instead, as when the memory for it cannot be had.
inline constexpr std::size_t kMaxHeldTypingSoundBytes = 8u << 20;

// A key or miss sound ("＃タイピング音").
struct TypingSound {
  int enabled = 0;
  FixedText<256> path;             // the game path, for playing by name
  std::vector<std::uint8_t> image;  // the whole file, empty when not held
};

// The running exercise and the settings that last for the whole run (kana
// mode, the sounds).  One instance; reset with the rest of the game state.
struct TypingGame {
  int kanaMode = 0;  // "＃タイピングかな" / "＃タイピングローマ"
  FixedText<kLineBufferBytes> question;
  FixedText<kTypingSequenceBytes> sequence;  // the keys to type, as characters
  int position = 0;                          // characters typed correctly so far
  int timing = 0;                            // a variable receives the time taken
  int variableSlot = -1;
  std::uint32_t startTick = 0;
  TypingSound keySound, missSound;
  int playByName = 0;  // a sound could not be held in memory: both play by name
  FontHandle font = kNoFont;
  // The window on the screen, and where the sequence starts in it.
  int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
  int sequenceX = 0;
};

extern TypingGame typingGame;

// Stops the sounds, frees the font and the sound images, and puts every
// start value back.
void ResetTypingGame();
// The end of the game: the sound images go (cut off when playing), and
// then the font.
void FreeTypingSounds();
void DeleteTypingFont();

// "＃タイピング" and its forms (row 109 of the command table).
void HandleTyping();
// A key pressed while an exercise runs: its virtual-key number, letters
// upper-cased.
void TypingKey(int key);
// Composition step 11: the exercise's window onto back, while it runs.
void DrawTyping(Surface& back);

// A sound played by its file name, without waiting: the fallback when a
// sound could not be held in memory.
void PlayTypingSoundByName(std::string_view path);

}  // namespace kb
