#include "shell/author_loop.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/sjis_literal.h"
#include "display/compose.h"
#include "display/surface_set.h"
#include "platform/cp932.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "platform/utf8_text.h"
#include "script/call_stack.h"
#include "script/choices.h"
#include "script/error_reporter.h"
#include "script/scenario_store.h"
#include "shell/game_config.h"
#include "shell/packed_mode.h"
#include "shell/startup.h"
#include "text/variable_display.h"

namespace kb {

AuthorLoop authorLoop;

namespace {

constexpr std::uint32_t kNoticeMs = 3000;
constexpr int kF5 = vk::kF1 + 4;

void ShowNotice(const std::string& utf8) {
  authorLoop.notice = utf8;
  authorLoop.noticeUntil = GetPlatform().Ticks() + kNoticeMs;
}

}  // namespace

void StartAuthorLoop(const RunOptions& options) {
  authorLoop = AuthorLoop{};
  authorLoop.on = (!packedMode.packed || options.dev) ? 1 : 0;
  if (!authorLoop.on) return;
  authorLoop.startName = std::string(callStack.names[0].view());
  WatchFolderTree(GameFolder());
}

bool ReloadRunningScenario() {
  const std::string name(callStack.CurrentName());
  FileRead read = ReadGameFileLimited(name, kMaxScenarioFileBytes);
  if (read.status != ReadStatus::Read) return false;  // gone for a moment while it is saved
  std::string text = std::move(read.bytes);
  std::string_view failure;
  if (!packedMode.packed) {
    GameText decoded = DecodeGameText(text);
    if (!decoded.ok) {
      ReportTextProblem(name, decoded.problem);
      Trace("reload", {TraceField::Text("scenario", name), TraceField("ok", 0)});
      return false;
    }
    text = std::move(decoded.cp932);
  }
  auto saved = std::make_unique<ScenarioStore>(scenarioStore);
  switch (FillStore(text)) {
    case ScenarioLimit::None: break;
    case ScenarioLimit::TooManyLines: failure = "シナリオが４５００行を超えています"_sj; break;
    case ScenarioLimit::LineTooLong: failure = "シナリオに９５文字を超えた行が存在します"_sj; break;
  }
  if (!failure.empty()) {
    scenarioStore = *saved;
    ReportError(failure, name);
    Trace("reload", {TraceField::Text("scenario", name), TraceField("ok", 0)});
    return false;
  }
  programCounter = std::clamp(programCounter, 0, std::max(0, scenarioStore.lineCount - 1));
  Trace("reload", {TraceField::Text("scenario", name), TraceField("ok", 1),
                   TraceField("lines", scenarioStore.lineCount - 3)});
  ShowNotice("reloaded " + Cp932ToUtf8(name));
  return true;
}

void AuthorLoopPass() {
  if (!authorLoop.on) return;
  const std::vector<std::string> changed = TakeChangedFiles();
  if (changed.empty()) return;
  const std::optional<std::string> running = ResolveGamePath(callStack.CurrentName(), true);
  if (running && std::find(changed.begin(), changed.end(), *running) != changed.end()) ReloadRunningScenario();
}

void RestartGame() {
  ResetPlayState();
  PrepareSurfaces();
  gameConfig.textFace.Set("ＭＳ Ｐゴシック"_sj);
  choiceWindow.face.Set("ＭＳ ゴシック"_sj);
  variableDisplay.face.Set("ＭＳ ゴシック"_sj);
  gameConfig.typingFace.Set("ＭＳ Ｐゴシック"_sj);
  callStack.names[0].Set(authorLoop.startName);
  LoadScenario(callStack.names[0].view());
  programCounter = 0;
  MarkScreenChanged();
  Trace("restart", {TraceField::Text("scenario", authorLoop.startName)});
  ShowNotice("restarted");
}

bool AuthorLoopKey(const InputEvent& event) {
  if (!authorLoop.on || event.type != EventType::KeyDown || event.key != kF5) return false;
  RestartGame();
  return true;
}

}  // namespace kb
