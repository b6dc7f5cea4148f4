#pragma once
// Choices: a list of answers waits for the player, who picks one with the
// mouse or the keys (or lets a time limit run out), and the scenario goes on
// at the label of that answer inside the choice's block ("＃1", "＃2" …, and
// "＃0" for the time limit).
//
// Two kinds exist.  The text choice ("＃選択") is a window of one to three
// columns of answers, drawn by the composition from the state kept here.
// The picture choice ("＃選択裏画面") has no window: each answer is a colour
// of a hidden picture of the screen's size (the back screen), and the answer
// is the colour under the pointer.
//
// The window settings ("＃選択位置", the frame, the highlight colour, the
// face) last for the whole run; ResetChoiceState() restores every start
// value (start-up and tests).  The state that the screen, the fonts and the
// sounds read too stands below them, in display/choice_window.h.
#include <cstdint>
#include <string_view>

#include "display/choice_window.h"
#include "display/compose.h"

namespace kb {

struct ChoiceTimer {
  int armed = 0;
  int limit = 0;            // milliseconds
  std::uint32_t start = 0;  // tick count when the choice opened
};

extern ChoiceTimer choiceTimer;

void ResetChoiceState();

// --- Command handlers (the command table's rows) ---------------------------
void HandleTextChoice();        // "＃選択"; the choice then holds a click wait
void HandleBackScreenChoice();  // "＃選択裏画面"; the same
void HandleChoicePosition();    // "＃選択位置"
void HandleChoiceFrame();       // "＃選択枠"
void HandleChoiceHighlight();   // "＃選択反転色"

// The two openers without the click wait the table adds.
void OpenChoices();
void OpenBackScreenChoices();

// --- Layout and hit tests ----------------------------------------------------
struct Point {
  int x = 0, y = 0;
};
// Where answer k (0-based) of the open text choice stands inside choiceText
// (and so relative to the window's corner).
Point AnswerPosition(int k);
// The screen rectangle of the highlight bar behind answer n (from 1) of the
// open text choice, as the composition draws it; empty for 0.
Rect ChoiceBarArea(int n);
// The answer of the text choice at a screen point, or 0.
int ChoiceAt(int mx, int my);
// The answer of the picture choice whose colour lies under a screen point,
// or -1.
int ClassifyBackScreenColour(int mx, int my);
// The colour name of a pixel colour (8-bit components): one of the 27.
std::string_view BackScreenColourName(int r, int g, int b);

// --- Time limit ---------------------------------------------------------------
// Arms the timer from "＃時間（ms）＃" on the command line; false after a
// report.
bool SetChoiceTimer(std::string_view commandLine);
// Run by the frame step on every pass: an expired limit closes the choice
// and continues after the block's "＃0".
void ChoiceTimerTick();

// --- Selection ----------------------------------------------------------------
// The line of the highlighted answer's label, or -1 after a report.  The
// timer is disarmed and the highlight reset either way.
int ChooseAnswer();

// --- Input ------------------------------------------------------------------
// The window procedure's rules (Enter, the arrows, the left button, the
// pointer) reach the choices through its input hooks, which the shell fills
// in at start-up with these, ChoiceAt, ClassifyBackScreenColour and
// ChooseAnswer.
int ChoiceAnswerCount();  // answers of the open text choice
// The text of answer n (from 1) of the open text choice, as it is shown.
std::string_view ChoiceAnswerText(int n);
int HighlightedAnswer();  // 0 for none (-1: a picture choice's pointer on no answer)
void SetHighlightedAnswer(int n);
void HideHoverPicture();
void DisarmChoiceTimer();
// The pointer moved during a picture choice: the answer under it is
// highlighted, its picture shown (loaded when the answer changed), and
// moving onto another answer plays its sound or beeps.
void BackScreenChoiceHover(int x, int y);
// Left and right move the highlight to the same row of the neighbouring
// column of a text choice of two or three columns (with nothing highlighted,
// to the first answer).
void ChoiceKeyLeft();
void ChoiceKeyRight();

// Step 10 of the composition (through display/display_hooks.h): the open
// text choice's darkened backing, frame, highlight bar and answers; inside
// the dialogue box, the box's frame over them.  translucency is the
// composition's translucency switch (0 draws the backing black).  Stores
// the window size, limited to the screen, back into choiceWindow.
void ComposeTextChoice(Surface& back, int translucency);

}  // namespace kb
