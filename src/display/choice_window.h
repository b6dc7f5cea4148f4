#pragma once
// The state of a choice that the screen and the subsystems beside it read:
// the text choice's window (its place, size, highlight, frame and font) and
// the picture choice's answers.  The composition draws the window from it,
// the pseudo-cursor follows its highlight, the dialogue box gives way to
// answers laid out inside it, "＃選択フォント" sets its font and "＃音設定"
// its beep.  The choices themselves (script/choices.h) open, fill in and
// close it; ResetChoiceState() puts it back to its start values.
#include <array>

#include "base/fixed_text.h"
#include "base/sjis_literal.h"
#include "core/wait_state.h"
#include "platform/text_renderer.h"

namespace kb {

inline constexpr int kMaxAnswers = 27;
inline constexpr int kMaxChoiceMargin = 40;
inline constexpr int kChoiceFontHeight = 18;

// The text choice's window.  Whether it is open is waitState.choiceActive.
struct ChoiceWindow {
  int x = 100, y = 200;           // top-left corner on the screen
  int width = 400, height = 100;  // computed at each "＃選択" unless explicit
  int explicitSize = 0;           // "＃選択位置" gave the size (at most 9 answers then)
  int explicitWidth = 0, explicitHeight = 0;
  int inDialogueBox = 0;  // answers laid out inside the dialogue box
  int margin = 3;         // inner margin, at most 40
  int rowHeight = 20;
  int columnWidth = 160;  // of each column with 10 answers or more
  int columnGap = 5;
  int rowsPerColumn = 9;                    // computed for 9 answers or more
  int count = 0;                            // answers of the open choice
  int highlighted = 0;                      // the answer under the pointer or the keys; 0 none
  int widest = 0;                           // widest answer text in pixels
  int customFrame = 0;                      // "＃選択枠" loaded a frame picture
  int barR = 255, barG = 0, barB = 0;       // the highlight colour ("＃選択反転色")
  FixedText<256> face{"ＭＳ ゴシック"_sj};  // the answers' face ("＃選択フォント", text/fonts.h)
  FontHandle font = kNoFont;                // the answer font, made anew at each "＃選択"
};

// The picture choice.  Whether it waits is waitState.backChoiceActive.
struct BackScreenChoice {
  int count = 0;
  // Per answer (index 0 is answer 1): the colour name ("なし" when unused),
  // the hover sound and the hover picture (empty when not given).
  std::array<FixedText<256>, kMaxAnswers> names;
  std::array<FixedText<256>, kMaxAnswers> sounds;
  std::array<FixedText<256>, kMaxAnswers> pictures;
  int beepOff = 0;  // no beep for answers without a sound ("＃音設定")
};

extern ChoiceWindow choiceWindow;
extern BackScreenChoice backScreenChoice;

// A text choice is open with its answers inside the dialogue box: the
// composition then leaves the dialogue box itself out.
inline bool ChoicesInDialogueBox() { return waitState.choiceActive && choiceWindow.inDialogueBox; }

}  // namespace kb
