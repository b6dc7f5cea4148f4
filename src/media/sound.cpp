/*
 * Carries out the script's sound commands: the looping and one-shot wave, the CD track, MIDI and
 * MP3, each reading its arguments from the current line and the lines after it. The devices are
 * driven by media-control command strings sent to named aliases, and the flags in soundState
 * record what the handlers started. PollMedia then closes devices whose sound has stopped and
 * restarts the looping ones. MIDI and MP3 always play from fixed-name copies, which are replaced
 * before each new file and deleted by EndSound. The MP3 goes either to the media-control device
 * "MP3" or to the internal mp3Player, as gameConfig.mp3Mode selects.
 */
#include "media/sound.h"

#include <string_view>

#include "base/format.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/error_reporter.h"
#include "core/game_config.h"
#include "core/game_path.h"
#include "core/packed_mode.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/choice_window.h"
#include "display/surface_set.h"
#include "media/media_control.h"
#include "media/simple_sound.h"
#include "media/wave_out_device.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text_renderer.h"
#include "platform/trace.h"
#include "vars/references.h"

namespace kb {

// The flags the handlers set and PollMedia reads; ResetSoundState replaces the whole value, the
// once-a-run notice flag included.
SoundState soundState;

namespace {

// The copies the MIDI device and both MP3 paths play.
constexpr std::string_view kMidiCopy = "MID_CPY";
// Both MP3 paths open only this name, so MakeMp3Copy overwriting it leaves room for one MP3 at a
// time.
constexpr std::string_view kMp3Copy = "MP3_DECO";

// --- the trace of what sounds ---------------------------------------------
// Which sound of each kind the trace last reported as started, so that its
// stop or end is reported once.  Kept for the trace only.
struct Sounding {
  // Set by Started and cleared by Ended, so each traced start gets at most one "stop" or "end".
  bool on = false;
  // The traced path, which PollMedia reuses when it traces the restart of a loop.
  std::string file;
};
struct SoundTrace {
  Sounding wave, midi, mp3, cd;
};
// ResetSoundState replaces this without tracing any ends.
SoundTrace soundTrace;

void TraceSound(std::string_view op, std::string_view by, std::string_view file) {
  Trace("sound", {TraceField::Utf8("op", op), TraceField::Utf8("by", by), TraceField::Text("file", file)});
}

// No check of s.on, so a repeat of a loop is traced as a fresh start over the old one.
void Started(Sounding& s, std::string_view by, std::string_view file, bool loop) {
  s.on = true;
  s.file = std::string(file);
  TraceSound(loop ? "loop" : "play", by, file);
}

// A kind not marked on is skipped, so a stop that follows an end, or a second stop, adds no event.
void Ended(Sounding& s, std::string_view by, std::string_view op) {
  if (!s.on) return;
  s.on = false;
  TraceSound(op, by, s.file);
}

// Sounds that have played to their end since the last poll.
void TraceEnds() {
  // Runs first in PollMedia, so a sound that stopped on its own is traced as "end" before the poll
  // below closes or restarts its device.
  if (soundTrace.wave.on && MediaDeviceSilent("wsnd")) Ended(soundTrace.wave, "wave", "end");
  if (soundTrace.midi.on && MediaDeviceSilent("MUSIC")) Ended(soundTrace.midi, "midi", "end");
  if (soundTrace.cd.on && MediaDeviceSilent("cdaudio")) Ended(soundTrace.cd, "cd", "end");
  if (soundTrace.mp3.on) {
    // The internal player is asked directly for its state, because it has no media-control alias.
    const bool silent = gameConfig.mp3Mode == Mp3Mode::Internal ? mp3Player.IsPlaying() == kStopped
                                                                 : MediaDeviceSilent("MP3");
    if (silent) Ended(soundTrace.mp3, "mp3", "end");
  }
}

// Sends a "close" or "stop" that silences a device, tracing the stop of
// what it played.
void Silence(std::string_view command, Sounding& s, std::string_view by) {
  // The stop is traced before the command goes out, and the command is sent even when nothing was
  // traced as playing.
  if (s.on) Ended(s, by, "stop");
  SendMediaCommand(command);
}

// --- helpers ----------------------------------------------------------------

bool Contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// The three parts are joined as given; no separator is inserted between the folder and the name.
std::string Path(const FixedText<256>& folder, std::string_view name, const FixedText<256>& ext) {
  return std::string(folder.view()) + std::string(name) + std::string(ext.view());
}

void TraceFile(std::string_view op, std::string_view name) {
  Trace("file", {TraceField::Utf8("op", op), TraceField::Text("name", name)});
}

// The delete is traced only when ProbePath reports 2, the same value every handler requires before
// it plays a path, and the delete succeeds.
void DeleteCopy(std::string_view name) {
  if (ProbePath(name) == 2 && DeleteGameFile(name)) TraceFile("delete", name);
}

// The copy of a packed game's MP3 is unscrambled; a plain game's is copied.
void MakeMp3Copy(std::string_view path) {
  // The old copy is removed first, so a failed copy cannot leave the previous MP3 under the same
  // name; "create" is traced only when the new copy is present afterwards.
  DeleteCopy(kMp3Copy);
  if (packedMode.packed)
    ScrambleCopyWords(path, kMp3Copy);
  else
    PlainCopy(path, kMp3Copy);
  if (ProbePath(kMp3Copy) == 2) TraceFile("create", kMp3Copy);
}

// HandleMidi and PollMedia's repeat both use this, so a repeat reopens the copy in the game folder
// rather than the original file.
std::string MidiCopyCommand() {
  return Format("open \"%s\\%s\" type sequencer alias MUSIC", {gameConfig.gameFolder.view(), kMidiCopy});
}

// The player is given a raw pointer to this TrackInfo in StartInternalMp3; every call here comes
// after Close or after a failed Open.
void ReleaseTrack() { soundState.trackInfo.reset(); }

// Stops and closes the internal player's file.
void StopInternalMp3() {
  // Does nothing unless this file started the player, and traces the stop before stopping it.
  if (!soundState.internalMp3Playing) return;
  Ended(soundTrace.mp3, "mp3", "stop");
  mp3Player.Stop();
  mp3Player.Close();
  ReleaseTrack();
  soundState.internalMp3Playing = 0;
}

// Opens "MP3_DECO" in the internal player and starts it; false when it
// cannot be opened.
bool StartInternalMp3() {
  // Replaces any earlier TrackInfo; its callers close the player first whenever internalMp3Playing
  // is set.
  soundState.trackInfo = std::make_unique<TrackInfo>(kMp3Copy);
  if (!mp3Player.Open(kMp3Copy, soundState.trackInfo.get())) {
    ReleaseTrack();
    return false;
  }
  soundState.internalMp3Playing = 1;
  mp3Player.Play();
  return true;
}

// A notify callback that ignores every argument; the end of an internal MP3 is found by polling
// IsPlaying instead.
int NotifyNothing(int, int, void*) { return 0; }

// --- the notices --------------------------------------------------------------

void ShowNotice(const std::string_view (&lines)[12]) {
  // Fills the back surface red, draws a white box 560 by 400 at (40, 40), and puts each non-empty
  // line at x 100, 30 pixels apart; for example the last line, index 11, lands at y 390.
  Surface& back = surfaceSet.back;
  if (back.Exists()) {
    FillRect(back, 0, 0, back.width, back.height, 255, 0, 0);
    FillRect(back, 40, 40, 560, 400, 255, 255, 255);
    const PixelTarget target = TargetOf(back);
    const std::uint32_t black = RgbToPixel(0, 0, 0), white = RgbToPixel(255, 255, 255);
    for (int i = 0; i < 12; ++i)
      if (!lines[i].empty()) DrawText(target, DefaultFont(), 100, 60 + 30 * i, lines[i], black, true, white);
    PresentScreen();
  }
  // The trace falls back to the third line when the first is empty.
  Trace("notice", {TraceField::Text("first", lines[0].empty() ? lines[2] : lines[0])});
  GetPlatform().Beep();
  // The beep and both wait flags are set even when there is no back surface to draw on.
  waitState.clickWait = 1;
  waitState.halted = 1;
}

void ShowSingleWaveChannelNotice() {
  static const std::string lines[12] = {
      "●注意"_sj, "", "このマシンはＷａｖを鳴らすための"_sj, "チャンネルが一つしかありません。"_sj, "",
      "このゲームはＭＰ３を使用しますが、"_sj, "Ｗａｖチャンネルが一つのため"_sj,
      "音（Ｗａｖ）とＭＰ３が同時に鳴らない可能性があります。"_sj, "",
      "Ｅｓｃキーを押すとゲームは終了します。"_sj, "クリックするとゲームを再開します。"_sj, ""};
  // ShowNotice takes exactly twelve views; the strings are static, so the views stay valid.
  const std::string_view views[12] = {lines[0], lines[1], lines[2], lines[3], lines[4],  lines[5],
                                      lines[6], lines[7], lines[8], lines[9], lines[10], lines[11]};
  ShowNotice(views);
}

void ShowMp3RuntimeNotice() {
  static const std::string lines[12] = {
      "このゲームはＭＰ３を使用しています。"_sj,
      "ＭＰ３を鳴らすためにはＩＥ５．０以上のバージョンを"_sj,
      "インストールする必要があります。"_sj,
      "ＩＥ５．０以上のバージョンは"_sj,
      "マイクロソフト社のダウンロード・サイト"_sj,
      "http://www.microsoft.com/japan/ie/",
      "でダウンロードできますので、"_sj,
      "ダウンロード後に、ＩＥ５．０以上を"_sj,
      "インストールしてからゲームを再開してください。"_sj,
      "Ｅｓｃキーを押すとゲームは終了します。"_sj,
      "クリックするとゲームを再開します。"_sj,
      "（ただしこの場合はＭＰ３は鳴りません、ご了承ください）"_sj};
  const std::string_view views[12] = {lines[0], lines[1], lines[2], lines[3], lines[4],  lines[5],
                                      lines[6], lines[7], lines[8], lines[9], lines[10], lines[11]};
  ShowNotice(views);
}

// The media-control MP3 device could not play: the notice, once a run.
void Mp3PlayFailed() {
  // Shown at most once until ResetSoundState clears the flag.
  if (soundState.mp3RuntimeNoticeShown) return;
  ShowMp3RuntimeNotice();
  soundState.mp3RuntimeNoticeShown = 1;
}

// "play MP3 from 0" on the media-control device; false when it failed.
bool PlayMp3Device() {
  // The open's result is not checked; a failed open shows up as the play failing, which brings up
  // the notice.
  SendMediaCommand(Format("open \"%s\" type MPEGVideo alias MP3", {kMp3Copy}));
  if (SendMediaCommand("play MP3 from 0") != kMediaOk) {
    Mp3PlayFailed();
    return false;
  }
  return true;
}

}  // namespace

bool OneShotWavePlaying() { return soundState.oneShotWavePlaying != 0; }

void HandleSoundSetting() {
  // Only lines holding the setting word count; "オフ" is tested first, so a line holding both words
  // sets beepOff, and a line with neither leaves it unchanged.
  const std::string_view line = CurrentLine();
  if (!SjisContains(line, "選択裏画面"_sj)) return;
  if (SjisContains(line, "オフ"_sj))
    backScreenChoice.beepOff = 1;
  else if (SjisContains(line, "オン"_sj))
    backScreenChoice.beepOff = 0;
}

// Both wave outputs are silenced before the argument is read, so even a missing file leaves them
// stopped.
void HandleLoopSound() {
  Silence("close wsnd", soundTrace.wave, "wave");
  PlaySimpleSound("", 0);
  const std::string_view name = NextLine();
  const std::string path = Path(mediaPaths.sound, name, packedMode.waveExt);
  if (ProbePath(path) != 2) {
    ReportError("音ループのファイルがありません"_sj, name);
    return;
  }
  // The path is kept so PollMedia can start the loop again each turn with kSoundNoStop.
  soundState.loopSoundActive = 1;
  soundState.loopSoundFile.Set(path);
  PlaySimpleSound(path, kSoundLoop | kSoundAsync, "loop");
}

void HandleStopSound() {
  soundState.loopSoundActive = 0;
  // The flags are cleared first, so the next poll neither closes wsnd again nor restarts the loop.
  soundState.oneShotWavePlaying = 0;
  Silence("close wsnd", soundTrace.wave, "wave");
  PlaySimpleSound("", 0);
}

void HandleWaveSound() {
  const std::string_view name = NextLine();
  Silence("close wsnd", soundTrace.wave, "wave");
  // The loop sound's flag stays set: the loop comes back at the next poll.
  PlaySimpleSound("", 0);
  const std::string path = Path(mediaPaths.sound, name, packedMode.waveExt);
  if (ProbePath(path) != 2) {
    ReportError("音のファイルがありません"_sj, name);
    return;
  }
  // The command joins the path from its parts again rather than reusing path.
  SendMediaCommand(Format("open %s%s%s type waveaudio alias wsnd",
                          {mediaPaths.sound.view(), name, packedMode.waveExt.view()}));
  SendMediaCommand("set wsnd time format samples");
  // Only a successful play is traced, and oneShotWavePlaying lets the poll close wsnd once it
  // reports "stopped".
  if (SendMediaCommand("play wsnd") == kMediaOk) Started(soundTrace.wave, "wave", path, false);
  soundState.oneShotWavePlaying = 1;
}

void HandleStopCd() {
  Silence("stop cdaudio", soundTrace.cd, "cd");
  SendMediaCommand("close cdaudio");
  soundState.cdLoop = 0;
  soundState.cdPlaying = 0;
}

void HandleCd() {
  const std::string_view line = CurrentLine();
  // Both options come from the words on the command line; with the confirm word, a label line
  // follows the track line.
  soundState.cdLoop = SjisContains(line, "ループ"_sj) ? 1 : 0;
  const bool confirm = SjisContains(line, "確認"_sj);
  Silence("stop cdaudio", soundTrace.cd, "cd");
  SendMediaCommand("close cdaudio");
  const std::string_view trackLine = NextLine();
  if (trackLine.empty()) {
    ReportError("＃ＣＤのトラックが指定されていません"_sj, "");
    return;
  }
  std::int32_t track = 0;
  // ComputeNumberOrReport reports the bad value itself.
  if (!ComputeNumberOrReport(trackLine, trackLine, track)) return;
  soundState.cdTrack = track;
  std::string label;
  if (confirm) {
    const std::string_view labelLine = NextLine();
    if (labelLine.empty()) {
      ReportError("ＣＤ確認時のラベルが指定されていません"_sj, "");
      return;
    }
    label = std::string(labelLine);
  }
  SendMediaCommand("open cdaudio");
  SendMediaCommand("set cdaudio time format tmsf");
  // With the tmsf time format, "from 3 to 4" plays track 3 up to the start of track 4.
  int code = SendMediaCommand(Format("play cdaudio from %d to %d", {std::int64_t{track}, std::int64_t{track} + 1}));
  // The last track of a disc has no following track to stop at.
  if (code != kMediaOk) code = SendMediaCommand(Format("play cdaudio from %d ", {std::int64_t{track}}));
  if (code == kMediaOk) {
    soundState.cdPlaying = 1;
    // The trace names the file the device reports, not the track number.
    Started(soundTrace.cd, "cd", MediaDeviceFile("cdaudio"), soundState.cdLoop != 0);
    return;
  }
  // With the confirm option, a failed play jumps the script to the label instead of reporting the
  // device error; a label that cannot be found is reported.
  if (confirm) {
    const int target = FindLabel(label);
    if (target < 0)
      ReportError("ＣＤ確認時のラベルが見つかりません"_sj, label);
    else
      programCounter = target;
    return;
  }
  // The two recognised failure codes get their own messages, and any other code gets a general
  // one.
  if (code == kMediaNoDisc)
    ReportError("ＣＤが入っていないか、"_sj, "ＣＤの準備が出来ていません"_sj);
  else if (code == kMediaOutOfRange)
    ReportError("音楽トラックがないか、無効なトラックです"_sj, Format("%d トラック"_sj, {std::int64_t{track}}));
  else
    ReportError("ＣＤ上でのトラブルです"_sj, "別のソフトで使用している可能性もあります"_sj);
}

void HandleMidi() {
  const std::string_view line = CurrentLine();
  if (Contains(line, "のパス"_sj)) {
    mediaPaths.midi.Set(NextLine());
    return;
  }
  // Cleared before anything else, so a stop, a missing file or a failed open all leave MIDI not
  // looping.
  soundState.midiLoop = 0;
  if (Contains(line, "止め"_sj)) {
    Silence("close MUSIC", soundTrace.midi, "midi");
    return;
  }
  Silence("close MUSIC", soundTrace.midi, "midi");
  const bool loop = Contains(line, "ループ"_sj);
  const std::string_view name = NextLine();
  const std::string path = Path(mediaPaths.midi, name, packedMode.midiExt);
  if (ProbePath(path) != 2) {
    ReportError("ＭＩＤＩファイルがありません"_sj, name);
    return;
  }
  DeleteCopy(kMidiCopy);
  // The copy is limited to kMaxMidiFileBytes.
  PlainCopy(path, kMidiCopy, kMaxMidiFileBytes);
  if (ProbePath(kMidiCopy) == 2) TraceFile("create", kMidiCopy);
  const std::string open = MidiCopyCommand();
  if (const int code = SendMediaCommand(open); code != kMediaOk) {
    ReportError(open, MediaErrorText(code));
    return;
  }
  if (const int code = SendMediaCommand("play MUSIC from 0"); code != kMediaOk)
    ReportError("ＭＩＤＩでトラブルが発生しました。"_sj, MediaErrorText(code));
  else
    Started(soundTrace.midi, "midi", path, loop);
  if (loop) soundState.midiLoop = 1;
}

void HandleMp3() {
  // The one-channel notice comes up at the first MP3 command after it was set pending, before the
  // line is even read.
  if (gameConfig.singleChannelNoticePending) {
    ShowSingleWaveChannelNotice();
    gameConfig.singleChannelNoticePending = 0;
  }
  const std::string_view line = CurrentLine();
  if (SjisContains(line, "のパス"_sj)) {
    mediaPaths.mp3.Set(NextLine());
    return;
  }
  const bool stop = SjisContains(line, "止め"_sj);
  soundState.mp3Loop = 0;
  // Whatever plays in the chosen mode is stopped before a new file or a stop takes effect.
  if (gameConfig.mp3Mode == Mp3Mode::MediaControl)
    Silence("close MP3", soundTrace.mp3, "mp3");
  else
    StopInternalMp3();
  if (stop) return;
  const bool loop = Contains(line, "ループ"_sj);
  const std::string_view name = NextLine();
  const std::string path = Path(mediaPaths.mp3, name, packedMode.mp3Ext);
  if (ProbePath(path) != 2) {
    ReportError("ＭＰ３ファイルがありません"_sj, name);
    return;
  }
  // The copy is made for both modes; the internal player and the device open only the copy.
  MakeMp3Copy(path);
  if (gameConfig.mp3Mode == Mp3Mode::Internal) {
    if (!StartInternalMp3()) {
      ReportError("ＭＰ３ファイルをオープンできません。"_sj, name);
      return;
    }
  } else if (!PlayMp3Device()) {
    return;
  }
  // The trace names the game's own path, not the copy.
  Started(soundTrace.mp3, "mp3", path, loop);
  if (loop) soundState.mp3Loop = 1;
}

// True while any flag that PollMedia acts on is set; cdLoop is left out because it only matters
// while cdPlaying is set.
bool MediaPollHasWork() {
  const SoundState& s = soundState;
  return s.oneShotWavePlaying || s.loopSoundActive || s.cdPlaying || s.midiLoop || s.mp3Loop ||
         s.internalMp3Playing;
}

// Steps run in a fixed order, each on its own flag; every "stopped" check asks the device's mode
// and matches the word in the reply.
void PollMedia() {
  TraceEnds();
  std::string reply;
  SoundState& s = soundState;
  // 1. The one-shot wave.
  if (s.oneShotWavePlaying && SendMediaCommand("status wsnd mode", reply) == kMediaOk &&
      Contains(reply, "stopped")) {
    SendMediaCommand("close wsnd");
    s.oneShotWavePlaying = 0;
  }
  // 2. The CD track: repeated, or closed.  The device stays open between
  //    repeats.
  if (s.cdPlaying && SendMediaCommand("status cdaudio mode", reply) == kMediaOk && Contains(reply, "stopped")) {
    if (s.cdLoop) {
      int code = SendMediaCommand(
          Format("play cdaudio from %d to %d", {std::int64_t{s.cdTrack}, std::int64_t{s.cdTrack} + 1}));
      // The same fallback as HandleCd, for the last track on a disc.
      if (code != kMediaOk) code = SendMediaCommand(Format("play cdaudio from %d", {std::int64_t{s.cdTrack}}));
      if (code == kMediaOk) Started(soundTrace.cd, "cd", MediaDeviceFile("cdaudio"), true);
    } else {
      SendMediaCommand("close cdaudio");
      s.cdPlaying = 0;
    }
  }
  // 3. The loop sound: started again only when something else took the
  //    channel.
  if (s.loopSoundActive)
    PlaySimpleSound(s.loopSoundFile.view(), kSoundNoStop | kSoundLoop | kSoundAsync, "loop");
  // 4. Looping MIDI.
  if (s.midiLoop && SendMediaCommand("status MUSIC mode", reply) == kMediaOk && Contains(reply, "stopped")) {
    SendMediaCommand("close MUSIC");
    // The repeat needs the copy made by HandleMidi; without it the device stays closed and
    // midiLoop stays set.
    if (ProbePath(kMidiCopy) == 2) {
      SendMediaCommand(MidiCopyCommand());
      if (SendMediaCommand("play MUSIC from 0") == kMediaOk)
        Started(soundTrace.midi, "midi", soundTrace.midi.file, true);
    }
  }
  // 5. Looping MP3; the flag stays set whatever happens.
  if (s.mp3Loop) {
    if (gameConfig.mp3Mode == Mp3Mode::Internal) {
      // A stopped internal player is fully closed and its TrackInfo released before the copy is
      // opened again.
      if (mp3Player.IsPlaying() == kStopped) {
        if (s.internalMp3Playing) {
          mp3Player.Stop();
          mp3Player.Close();
          ReleaseTrack();
          s.internalMp3Playing = 0;
        }
        if (StartInternalMp3())
          Started(soundTrace.mp3, "mp3", soundTrace.mp3.file, true);
        else
          ReportError("ＭＰ３ファイルをオープンできません。"_sj, CurrentLine());
      }
    } else if (SendMediaCommand("status MP3 mode", reply) == kMediaOk && Contains(reply, "stopped")) {
      // PlayMp3Device opens the device again; a failure there brings up the notice once, and the
      // loop flag stays set.
      SendMediaCommand("close MP3");
      if (PlayMp3Device()) Started(soundTrace.mp3, "mp3", soundTrace.mp3.file, true);
    }
  }
}

// Resets only the wave, simple and CD state; MIDI, MP3 and their flags are left as they are.
void ResetMediaForRestart() {
  PlaySimpleSound("", 0);
  Silence("close wsnd", soundTrace.wave, "wave");
  Silence("stop cdaudio", soundTrace.cd, "cd");
  SendMediaCommand("close cdaudio");
  SoundState& s = soundState;
  s.loopSoundActive = 0;
  s.oneShotWavePlaying = 0;
  s.cdLoop = 0;
  s.cdTrack = 0;
  s.cdPlaying = 0;
}

void EndSound() {
  // The simple playback, the wave, CD and music devices.
  PlaySimpleSound("", 0);
  Silence("close wsnd", soundTrace.wave, "wave");
  Silence("stop cdaudio", soundTrace.cd, "cd");
  SendMediaCommand("close cdaudio");
  Silence("close MUSIC", soundTrace.midi, "midi");
  DeleteCopy(kMidiCopy);
  // MP3: the device, and the internal player.
  Silence("close MP3", soundTrace.mp3, "mp3");
  // The internal player is stopped and closed here whether or not internalMp3Playing was set.
  mp3Player.Stop();
  mp3Player.Close();
  ReleaseTrack();
  soundState.internalMp3Playing = 0;
  DeleteCopy(kMp3Copy);
  // Runs last, after each device has been silenced by name and both copies deleted.
  CloseAllMediaDevices();
}

void WireMp3Player() {
  // Internal MP3 output goes through waveOutDevice, with the no-op notify, so its end is found
  // only by polling.
  mp3Player.SetOutput(&waveOutDevice);
  mp3Player.SetNotify(NotifyNothing, nullptr);
}

void ResetSoundState() {
  // Stops everything without tracing any stops, then replaces both states with their defaults.
  mp3Player.Stop();
  mp3Player.Close();
  PlaySimpleSound("", 0);
  CloseAllMediaDevices();
  soundState = SoundState{};
  soundTrace = SoundTrace{};
}

}  // namespace kb
