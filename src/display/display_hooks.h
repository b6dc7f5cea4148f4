#pragma once
// What the display asks of the floors above it: the steps of the
// composition that they draw from their own state, and what the layers and
// the animations read from them.  The shell fills these in once
// (ConnectFloors); an empty hook draws nothing and answers false.
#include "display/surface.h"

namespace kb {

struct DisplayHooks {
  // Before step 1: the variable display's box rebuilt from the variables
  // when a change marked it (text/variable_display.h); a reference it
  // cannot expand puts up the error page.
  void (*updateVariableDisplay)() = nullptr;
  void (*drawDialogueBox)(Surface& back) = nullptr;      // step 8: backing, text, frame
  void (*drawVariableDisplay)(Surface& back) = nullptr;  // step 9
  // Step 10: the open text choice (script/choices.h): darkened backing,
  // frame, highlight bar, answers; inside the dialogue box, the box's
  // frame over them.  translucency is the composition's translucency
  // switch (0 draws the backing black).  Stores the window size, limited
  // to the screen, back into choiceWindow.
  void (*composeTextChoice)(Surface& back, int translucency) = nullptr;
  void (*drawTyping)(Surface& back) = nullptr;  // step 11: the typing game's window
  // Over the last step: the open text input box (text/text_input.h), a
  // window of its own over the game.
  void (*drawTextInputBox)(Surface& back) = nullptr;
  // The screen text's darkening: the whole screen darkened under the
  // topmost layer ("＃文章半透明オン").
  bool (*textPageDarkensScreen)() = nullptr;
  // "＃最前景" takes the topmost layer back from the screen text: the text
  // page no longer uses it and its darkening is switched off.
  void (*releaseTopmostFromTextPage)() = nullptr;
  // Whether a one-shot wave sound ("＃音") is playing (media/sound.h).
  bool (*oneShotWavePlaying)() = nullptr;
};
extern DisplayHooks displayHooks;

}  // namespace kb
