/*
 * Opens a text box for a string variable, edits its text, stores the result and draws the box.
 * HandleTextInput finds the variable named on the next line, clears the box, sets textInputOpen so
 * the interpreter waits, and starts platform text input. The window procedure then passes each
 * event to OfferToTextInputBox: typed text is appended as CP932, Backspace removes one character,
 * and Enter runs Confirm. Confirm writes the text into the variable and closes the box.
 * DrawTextInputBox paints the box over the composed screen while it is open.
 */
#include "text/text_input.h"

#include <string>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/game_config.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "display/surface_set.h"
#include "platform/cp932.h"
#include "platform/text_renderer.h"
#include "platform/trace.h"
#include "text/variable_display.h"
#include "vars/references.h"
#include "vars/variables.h"

namespace kb {

TextInputBox textInputBox;

namespace {

// The dialog's place and size in pixels: 120 x 14 dialog units at (100,
// 100), with the edit field of 118 x 12 units at (1, 1) inside it.
constexpr int kBoxX = 150, kBoxY = 162, kBoxWidth = 180, kBoxHeight = 23;
constexpr int kFieldX = kBoxX + 2, kFieldY = kBoxY + 2, kFieldWidth = 177, kFieldHeight = 19;
constexpr int kBackspace = 8;

// The text is stored and traced before the box is reset, because the reset clears both slot and
// text.
void Confirm() {
  SetStringValue(textInputBox.slot, textInputBox.text.view());
  Trace("textinput", {TraceField::Utf8("op", "ok"), TraceField::Text("text", textInputBox.text.view())});
  waitState.textInputOpen = 0;
  GetPlatform().StopTextInput();
  SetVariableDisplayDirty();
  textInputBox = TextInputBox{};
  MarkScreenChanged();
}

// Walks forward from the start, since a CP932 trail byte cannot be told from a lead byte going
// backwards; for "aあ" (1 + 2 bytes) last ends at 1, leaving "a". An empty text stays empty.
void RemoveLastCharacter() {
  const std::string_view text = textInputBox.text.view();
  std::size_t at = 0, last = 0;
  while (at < text.size()) {
    last = at;
    at += DecodeCp932(text, at).bytes;
  }
  textInputBox.text.Set(text.substr(0, last));
}

}  // namespace

void HandleTextInput() {
  if (gameConfig.windowMode == 0) {
    ReportError("フル・スクリーンでは文字入力はできません"_sj, CurrentLine());
    return;
  }
  // On either failure below the box stays closed and the interpreter does not wait.
  const std::string name(NextLine());
  const int slot = FindStringVariable(name);
  if (slot < 0) {
    ReportError("該当する文字変数が宣言されていません"_sj, name);
    return;
  }
  // A fresh box, so no text from an earlier input carries over.
  textInputBox = TextInputBox{};
  textInputBox.slot = slot;
  waitState.textInputOpen = 1;
  GetPlatform().StartTextInput(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  Trace("textinput", {TraceField::Utf8("op", "open"), TraceField::Text("name", name)});
  MarkScreenChanged();
}

bool OfferToTextInputBox(const InputEvent& event) {
  if (!waitState.textInputOpen) return false;
  if (event.type == EventType::TextInput) {
    // What does not fit the 79 bytes is dropped, whole characters only.
    textInputBox.text.Append(Utf8ToCp932(event.text));
    MarkScreenChanged();
    return true;
  }
  // Every KeyDown is taken, even keys other than Return and Backspace, so none reach the game.
  if (event.type != EventType::KeyDown) return false;
  if (event.key == vk::kReturn) {
    Confirm();
  } else if (event.key == kBackspace) {
    RemoveLastCharacter();
    MarkScreenChanged();
  }
  return true;
}

void DrawTextInputBox(Surface& back) {
  if (!waitState.textInputOpen || !back.Exists()) return;
  FillRect(back, kBoxX, kBoxY, kBoxWidth, kBoxHeight, 0, 0, 0);
  FillRect(back, kBoxX + 1, kBoxY + 1, kBoxWidth - 2, kBoxHeight - 2, 212, 208, 200);
  FillRect(back, kFieldX, kFieldY, kFieldWidth, kFieldHeight, 128, 128, 128);
  FillRect(back, kFieldX + 1, kFieldY + 1, kFieldWidth - 2, kFieldHeight - 2, 255, 255, 255);
  const FontHandle font = DefaultFont();
  // The field scrolls sideways: the end of a long text stays in view.
  std::string_view text = textInputBox.text.view();
  // Three pixels are kept clear on each side; leading characters are dropped until the rest fits.
  const int room = kFieldWidth - 6;
  while (!text.empty() && MeasureText(font, text).width > room) text.remove_prefix(DecodeCp932(text, 0).bytes);
  const TextExtent extent = MeasureText(font, text);
  const int x = kFieldX + 3, y = kFieldY + (kFieldHeight - extent.height) / 2;
  DrawText(TargetOf(back), font, x, y, text, RgbToPixel(0, 0, 0));
  FillRect(back, x + extent.width, kFieldY + 3, 1, kFieldHeight - 6, 0, 0, 0);  // the caret
}

}  // namespace kb
