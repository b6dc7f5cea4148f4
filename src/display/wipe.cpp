/*
 * Reads a list of mask file names, then runs a wipe over it: each tick advances one step, and the
 * tick after the last mask commits the new pictures through CommitOverlap. Each composition,
 * DrawWipeStep copies the step's mask keyed onto the old screen in workA, draws the new screen
 * from workB onto back, then lays workA over it keyed. HandleWipe needs a defined mask list and
 * reads its four picture lines as the all-layer overlap does.
 */
#include "display/wipe.h"

#include <string>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/error_reporter.h"
#include "core/game_path.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "display/picture_loader.h"
#include "display/surface_set.h"
#include "display/transitions.h"
#include "platform/platform.h"

namespace kb {

WipeState wipeState;

void HandleWipePattern() {
  WipeState& w = wipeState;
  w.patternCount = 0;
  w.step = 0;
  w.loadedStep = 0;
  for (auto& name : w.patternNames) name.Clear();
  int stored = 0;
  while (true) {
    const std::string_view name = NextLine();
    if (name.empty()) break;
    // A name too long for its slot cannot name a mask either.
    if (name.size() > decltype(w.patternNames)::value_type::kCapacity || ProbePath(PicturePath(name)) != 2) {
      // Returning here leaves patternCount at 0, so even the valid names read before count as no
      // list defined.
      ReportError("マスクのファイル名が間違っています"_sj, name);
      return;
    }
    if (stored == kMaxWipeMasks) {
      ++programCounter;
      ReportError("ワイプで使用できるファイル数は"_sj, "５０までです"_sj);
      return;
    }
    w.patternNames[static_cast<std::size_t>(stored++)] = name;
  }
  w.patternCount = stored;
}

void HandleWipe() {
  if (wipeState.patternCount == 0) {
    ReportError("ワイプパターンが定義されていません"_sj, "＃ワイプは＃ワイプパターンの後に使用してください"_sj);
    return;
  }
  ReadAllOverlap();
  waitState.wipeRunning = 1;
  wipeState.step = 0;
  wipeState.loadedStep = 0;
  MarkScreenChanged();
}

void HandleWipeCommand() {
  if (StartsWith(CurrentLine(), "＃ワイプパターン"_sj))
    HandleWipePattern();
  else
    HandleWipe();
}

void WipeTick() {
  WipeState& w = wipeState;
  ++w.step;
  // With 3 masks, ticks 1 to 3 show masks 1 to 3 and tick 4 ends the wipe and commits.
  if (w.step > w.patternCount) {
    waitState.clickWait = 0;
    waitState.wipeRunning = 0;
    w.loadedStep = 0;
    CommitOverlap();
  }
  MarkScreenChanged();
}

// Called after BuildNextScreen: workA holds the old screen, workB the new.
void DrawWipeStep(Surface& back) {
  WipeState& w = wipeState;
  Surface& old = SurfaceOf(SurfaceId::workA);
  // At step 0 no mask is applied, so the whole old screen covers the new one.
  if (w.step > 0) {
    Surface& mask = SurfaceOf(SurfaceId::maskPicture);
    if (w.loadedStep != w.step) {
      const std::string_view name = w.patternNames[static_cast<std::size_t>(w.step - 1)].view();
      // The fill of the MaskColour under a smaller mask reveals the new
      // screen outside it.
      if (!LoadPicture(mask, name, kScreenWidth, kScreenHeight)) {
        // The wipe stops here without CommitOverlap, so the layers keep their old pictures.
        w.loadedStep = 0;
        waitState.wipeRunning = 0;
        ReportError("マスクのファイル名が違います（パスも確認してください）"_sj, name);
        return;
      }
      w.loadedStep = w.step;
    }
    CopyAll(old, mask, true);
  }
  CopyAll(back, SurfaceOf(SurfaceId::workB), false);
  CopyAll(back, old, true);
}

}  // namespace kb
