/*
 * Runs the author's tools beside a game: the game folder is watched, a saved copy of the running
 * scenario replaces its lines, F5 restarts play, F3 toggles a developer overlay, and the lines run
 * are kept in a small ring. All state sits in the global authorLoop, which StartAuthorLoop resets
 * and switches on. While it is off, the pass, key and due-time functions do nothing, though
 * NoteLineRun still traces under --trace-lines. The main loop calls AuthorLoopPass each pass and
 * bounds its wait with AuthorLoopMsUntilDue, keys go to AuthorLoopKey first, and the frame step
 * calls NoteLineRun before each line.
 */
#include "shell/author_loop.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/error_reporter.h"
#include "core/game_config.h"
#include "core/packed_mode.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "display/surface_set.h"
#include "media/movie.h"
#include "platform/author_overlay.h"
#include "platform/cp932.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "platform/utf8_text.h"
#include "script/choices.h"
#include "shell/startup.h"
#include "text/variable_display.h"
#include "vars/variables.h"

namespace kb {

AuthorLoop authorLoop;

namespace {

constexpr std::uint32_t kNoticeMs = 3000;
// The overlay is rebuilt at most this often: AuthorLoopPass checks it, and AuthorLoopMsUntilDue
// turns it into a deadline so a window's wait ends in time.
constexpr std::uint32_t kOverlayRefreshMs = 100;
// A change stays listed this long after it was first seen, about ten overlay refreshes.
constexpr std::uint32_t kRecentChangeMs = 1000;
constexpr int kF3 = vk::kF1 + 2, kF5 = vk::kF1 + 4;

void ShowNotice(const std::string& utf8) {
  SetOverlayLines(OverlayPanel::Notice, {utf8});
  authorLoop.noticeUntil = GetPlatform().Ticks() + kNoticeMs;
  RepaintOverlay();
}

// Store indexes are 0-based and the shown line is 1-based: file start.txt with index 9 gives
// start.txt:10.
std::string Where(std::string_view file, int index) { return Cp932ToUtf8(file) + ":" + std::to_string(index + 1); }

// Names every set wait flag in table order, joined by commas, with a playing movie last; the three
// scroll waits share one name, so it can repeat.
std::string WaitNames() {
  const WaitState& w = waitState;
  const struct {
    int flag;
    const char* name;
  } flags[] = {{w.halted, "error page"},       {w.clickWait, "click"},         {w.choiceActive, "choice"},
               {w.backChoiceActive, "picture choice"}, {w.timeWait, "time"},  {w.fadeInRunning, "fade in"},
               {w.fadeOutRunning, "fade out"}, {w.overlapRunning, "overlap"}, {w.textInputOpen, "text input"},
               {w.wipeRunning, "wipe"},        {w.pictureScrollClickWait, "scroll click"},
               {w.figureScrollClickWait, "scroll click"}, {w.foregroundScrollClickWait, "scroll click"},
               {w.clickPositionWait, "click position"}, {w.charByCharRunning, "one character"},
               {w.charByCharPageWait, "page"}, {w.typingGameRunning, "typing game"}};
  std::string out;
  for (const auto& f : flags)
    if (f.flag) out += (out.empty() ? "" : ", ") + std::string(f.name);
  if (MoviePlaying()) out += (out.empty() ? "" : ", ") + std::string("movie");
  return out.empty() ? "nothing (running)" : out;
}

// The numeric variables that changed in the last second, with their values.
std::string RecentChanges(std::uint32_t now) {
  AuthorLoop& a = authorLoop;
  const auto count = static_cast<std::size_t>(numericVariables.count);
  // The snapshot is rebuilt whenever the count differs from it (the first call, or a different
  // number of declared variables), with every changedAt at 0 so no variable shows as changed at
  // once.
  if (a.values.size() != count) {
    a.values.assign(numericVariables.values.begin(), numericVariables.values.begin() + static_cast<long>(count));
    a.changedAt.assign(count, 0);
  }
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (a.values[i] != numericVariables.values[i]) {
      a.values[i] = numericVariables.values[i];
      a.changedAt[i] = now;
    }
    // Values are compared only when the overlay refreshes, so a value that changes and changes
    // back between refreshes is never shown. For example, a change seen at tick 5000 is listed
    // through 6000. Appending stops once the text reaches 200 bytes.
    if (a.changedAt[i] != 0 && now - a.changedAt[i] <= kRecentChangeMs && out.size() < 200)
      out += (out.empty() ? "" : "  ") + Cp932ToUtf8(numericVariables.names[i].view()) + "=" +
             std::to_string(a.values[i]);
  }
  return out;
}

void RefreshDeveloperOverlay(std::uint32_t now) {
  AuthorLoop& a = authorLoop;
  std::vector<std::string> lines;
  if (a.recentCount > 0) {
    const AuthorLoop::RunLine& last = a.recent[static_cast<std::size_t>((a.recentCount - 1) % a.recent.size())];
    // LineAt reads the loaded store, so the text is fetched only when the last line belongs to the
    // scenario now running; otherwise only its place is shown.
    std::string text = last.file == callStack.CurrentName() ? Cp932ToUtf8(LineAt(last.line)) : std::string();
    lines.push_back(Where(last.file, last.line) + "  " + text);
  }
  std::string calls;
  // Outer levels show the line they return to and " > ", the innermost only its name: at depth 1
  // this gives "start.txt:12 > sub.txt".
  for (int d = 0; d <= callStack.depth && d < static_cast<int>(callStack.names.size()); ++d) {
    const auto k = static_cast<std::size_t>(d);
    calls += d == callStack.depth ? Cp932ToUtf8(callStack.names[k].view())
                                  : Where(callStack.names[k].view(), callStack.returnLines[k]) + " > ";
  }
  lines.push_back("calls: " + calls);
  lines.push_back("waits for: " + WaitNames());
  std::string recent;
  const int shown = std::min<int>(a.recentCount, static_cast<int>(a.recent.size()));
  for (int i = a.recentCount - shown; i < a.recentCount; ++i) {
    const AuthorLoop::RunLine& r = a.recent[static_cast<std::size_t>(i % static_cast<int>(a.recent.size()))];
    recent += (recent.empty() ? "" : ", ") + std::to_string(r.line + 1);
  }
  lines.push_back("last lines: " + recent);
  lines.push_back("changed: " + RecentChanges(now));
  lines.push_back("main loop pass: " + std::to_string(a.passInterval) + " ms");
  SetOverlayLines(OverlayPanel::Developer, lines);
  a.lastRefresh = now;
  RepaintOverlay();
}

}  // namespace

void StartAuthorLoop(const RunOptions& options) {
  // Every field is cleared first; traceLines is set before the early return, so NoteLineRun traces
  // even when the tools are off in a packed game.
  authorLoop = AuthorLoop{};
  authorLoop.traceLines = options.traceLines ? 1 : 0;
  authorLoop.on = (!packedMode.packed || options.dev) ? 1 : 0;
  if (!authorLoop.on) return;
  authorLoop.startName = std::string(callStack.names[0].view());
  // A saved file wakes a window's loop from its wait for events; a
  // headless run looks at every pass its script makes.
  Platform& platform = GetPlatform();
  if (platform.IsHeadless())
    WatchFolderTree(GameFolder());
  else
    WatchFolderTree(GameFolder(), [&platform] { platform.WakeMainLoop(); });
}

std::uint32_t AuthorLoopMsUntilDue() {
  const AuthorLoop& a = authorLoop;
  std::uint32_t due = 0xFFFFFFFFu;
  if (!a.on) return due;
  const std::uint32_t now = GetPlatform().Ticks();
  auto until = [&](std::uint32_t tick) {
    // The signed difference makes a passed deadline count as 0 and survives tick wraparound: now
    // 1000, notice at 4000 and last refresh at 950 give min(3000, 50) = 50.
    const std::int32_t ms = static_cast<std::int32_t>(tick - now);
    due = std::min(due, static_cast<std::uint32_t>(std::max(ms, 0)));
  };
  if (a.noticeUntil != 0) until(a.noticeUntil);
  if (a.developerOverlay) until(a.lastRefresh + kOverlayRefreshMs);
  return due;
}

bool ReloadRunningScenario() {
  const std::string name(callStack.CurrentName());
  FileRead read = ReadGameFileLimited(name, kMaxScenarioFileBytes);
  if (read.status != ReadStatus::Read) return false;  // gone for a moment while it is saved
  std::string text = std::move(read.bytes);
  std::string_view failure;
  // In plain mode the file is decoded into CP932, the form the store holds; on a text problem the
  // old lines stay.
  if (!packedMode.packed) {
    GameText decoded = DecodeGameText(text);
    if (!decoded.ok) {
      ReportTextProblem(name, decoded.problem);
      Trace("reload", {TraceField::Text("scenario", name), TraceField("ok", 0)});
      return false;
    }
    text = std::move(decoded.cp932);
  }
  // The whole store is copied before FillStore, so a scenario over the line-count or line-length
  // limit can be put back and the old lines keep running.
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
  // The counter keeps its index, cut to the new last line: counter 120 in a file now 80 lines long
  // becomes 79, and an empty store gives 0.
  programCounter = std::clamp(programCounter, 0, std::max(0, scenarioStore.lineCount - 1));
  Trace("reload", {TraceField::Text("scenario", name), TraceField("ok", 1),
                   TraceField("lines", scenarioStore.lineCount - 3)});
  ShowNotice("reloaded " + Cp932ToUtf8(name));
  return true;
}

void AuthorLoopPass() {
  if (!authorLoop.on) return;
  AuthorLoop& a = authorLoop;
  const std::uint32_t now = GetPlatform().Ticks();
  a.passInterval = now - a.lastPass;
  a.lastPass = now;
  if (a.noticeUntil != 0 && static_cast<std::int32_t>(now - a.noticeUntil) >= 0) {
    a.noticeUntil = 0;
    SetOverlayLines(OverlayPanel::Notice, {});
    RepaintOverlay();
  }
  if (a.developerOverlay && now - a.lastRefresh >= kOverlayRefreshMs) RefreshDeveloperOverlay(now);
  // Taking the list empties it, so saves of files other than the running scenario are dropped here
  // and never cause a reload later.
  const std::vector<std::string> changed = TakeChangedFiles();
  if (changed.empty()) return;
  // Only the innermost scenario is compared; a caller further down the call stack is not reloaded
  // when its file is saved.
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
  if (!authorLoop.on || event.type != EventType::KeyDown) return false;
  if (event.key == kF5) {
    RestartGame();
    return true;
  }
  if (event.key == kF3) {
    AuthorLoop& a = authorLoop;
    a.developerOverlay = !a.developerOverlay;
    Trace("overlay", {TraceField("on", a.developerOverlay)});
    if (a.developerOverlay) {
      RefreshDeveloperOverlay(GetPlatform().Ticks());
    } else {
      SetOverlayLines(OverlayPanel::Developer, {});
      RepaintOverlay();
    }
    return true;
  }
  return false;
}

void NoteLineRun() {
  AuthorLoop& a = authorLoop;
  if (!a.on && !a.traceLines) return;
  const std::string_view file = callStack.CurrentName();
  if (a.traceLines)
    Trace("line", {TraceField::Text("scenario", file), TraceField("line", programCounter + 1)});
  // Ring write at recentCount mod 6: the seventh line run overwrites slot 0, which is also where
  // RefreshDeveloperOverlay then finds the newest entry.
  AuthorLoop::RunLine& r = a.recent[static_cast<std::size_t>(a.recentCount % static_cast<int>(a.recent.size()))];
  r.file = std::string(file);
  r.line = programCounter;
  ++a.recentCount;
}

}  // namespace kb
