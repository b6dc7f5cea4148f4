#include "shell/startup.h"

#include <cstdio>

#include "base/format.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/core_hooks.h"
#include "core/error_reporter.h"
#include "core/game_config.h"
#include "core/game_path.h"
#include "core/packed_mode.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/animation.h"
#include "display/compose.h"
#include "display/display_hooks.h"
#include "display/error_page.h"
#include "display/layers.h"
#include "display/scroll.h"
#include "display/small_pictures.h"
#include "display/surface_set.h"
#include "display/transitions.h"
#include "display/wipe.h"
#include "media/movie.h"
#include "media/sound.h"
#include "media/wave_image.h"
#include "platform/cp932.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/trace.h"
#include "script/choices.h"
#include "script/waits.h"
#include "shell/author_loop.h"
#include "shell/config.h"
#include "shell/font_folder.h"
#include "shell/game_opener.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "shell/shutdown.h"
#include "shell/start_at.h"
#include "shell/window_proc.h"
#include "text/message_window.h"
#include "text/text_input.h"
#include "text/variable_display.h"
#include "typing/typing_game.h"
#include "vars/variables.h"

namespace kb {

namespace {

// The deepest game folder path that starts: its length less one is compared
// with 150.
constexpr int kMaxFolderBytes = 151;

MessageAnswer Box(std::string_view text, MessageButtons buttons = MessageButtons::Ok) {
  return GetPlatform().ShowMessageBox(gameConfig.caption.view(), text, buttons);
}

bool FolderDepthAllowed(const std::string& hostFolder) {
  std::string folder = Utf8ToCp932(hostFolder);
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  gameConfig.gameFolder.Set(folder);
  if (static_cast<int>(folder.size()) <= kMaxFolderBytes) return true;
  Box(Format(
      "%s\n%s\n\n%s\n%s"_sj,
      {"●このゲームのフォルダのある位置が深すぎるか、"_sj, "間に長い名前のフォルダをはさんでいます。"_sj,
       "ゲームのフォルダを「ﾃﾞｽｸﾄｯﾌﾟ」などの"_sj, "浅い階層に移動する事をお勧めします。"_sj}));
  Box(Format("%s\n\n%s\n%s"_sj,
             {"●安全のため終了します。"_sj, "終了後にゲームのフォルダを「ﾃﾞｽｸﾄｯﾌﾟ」などの"_sj,
              "浅い階層に移動してからプレイしてください。"_sj}));
  return false;
}

// Finds the start scenario: "start.st1" makes a packed game; "start.txt"
// is a game being written (plain mode).  False when there is neither.
bool DetectStartFile(bool dev) {
  if (ProbePath("start.st1") == 2) {
    EnterPackedMode();
    callStack.names[0].Set("start.st1");
    return true;
  }
  if (ProbePath("start.txt") == 2) {
    callStack.names[0].Set("start.txt");
    // An author (--dev) has seen it once too often.
    if (!dev)
      Box(Format("%s%s%s"_sj, {"このソフトは\n"_sj, "簡単ゲーム作成アプリケーション \n"_sj,
                             "「カタリベドリVer 1.73」を使用しています。\n\n"_sj}));
    return true;
  }
  Box("startシナリオがありません"_sj);
  return false;
}

void ShowDisplayNotice() {
  Box("●お楽しみいただく前に\n\nこのソフトは「ダイレクトＸ」を使っています。\nほとんどのマシンでは「ダイレクトＸ」は正常に動きますが、\n\n極めて稀に「一部のマシン」と「ダイレクトＸ」の\n相性が悪い場合があります。\n\nもしプレイ中に以下の様な現象が出ましたら、\n「グラフィックス」の「ハードウェア・アクセラレータ」を\n「なし」にしてください。\n\n・ＭＰ３などの音が、途切れ途切れに鳴る\n・マウスを動かすと画像が乱れる\n・画像が正しく表示されない\n\nなお、繰り返しますが、\nほとんどのマシンでは問題は起こりませんので\n安心してプレイしてくださいね。\n"_sj);
}

void AskMp3Mode() {
  MessageAnswer a = Box(
      "●このゲームはＭＰ３を使用しています。\n\n殆どのマシンでは問題ありませんが、\nごく一部のマシンではＭＰ３の再生に\n問題がある場合があります。\n\n万一、グラフィック・アクセラレータを\n「なし」にしても問題が解決しなかった場合は\nＭＰ３の再生仕様を変えてプレイしてみてください。\n\n通常のＭＰ３再生仕様を使いますか？\n（特に問題がない場合は「はい」を押して下さい）\n"_sj,
      MessageButtons::YesNo);
  gameConfig.mp3Mode = a == MessageAnswer::Yes ? Mp3Mode::Internal : Mp3Mode::MediaControl;
}

// Plain mode's colour question, asked only for full screen.  False on
// Cancel.
bool AskColourDepth() {
  MessageAnswer a = Box(
      "●画面カラーの設定\n\nゲーム画面は２４ビットを推奨しますが、１６ビットもサポートしています。\n\nゲーム画面を２４ビットにしますか？\n（いいえを選ぶと１６ビットになります）\n\n（キャンセルを押すとゲームを中止します）\n\n"_sj,
      MessageButtons::YesNoCancel);
  if (a == MessageAnswer::Cancel) return false;
  gameConfig.colourDepth = a == MessageAnswer::Yes ? 24 : 16;
  return true;
}

// Start-up could not set up the display: releases it and says why.
void ShowDisplayFailure() {
  ReleaseDisplay();
  const char* text =
      gameConfig.colourDepth == 24
          ? "ダイレクトドローの生成に失敗しました\n16ビットカラーでプレイしてみてください。\n\n●このマシンのビデオボードが24ビットカラーに  対応していない可能性があります。\n"_sj
          : "ダイレクトドローの生成に失敗しました\n\n●このマシンにダイレクトＸ５が入っていないか\n  ビデオボードが16ビットカラーに対応していない。\n  可能性があります。\n"_sj;
  GetPlatform().ShowMessageBox(gameConfig.caption.view(), text, MessageButtons::Ok);
  GetPlatform().CloseDisplay();
}

// How opening the window and the display went: a refused start (after its
// message) ends the run as a normal end does; a display that could not be
// opened at all ends it as a failure.
enum class DisplayStart { Open, Refused, Failed };

// Opens the window and the display.
DisplayStart OpenWindowAndDisplay(const RunOptions& options) {
  Platform& platform = GetPlatform();
  const bool windowed = gameConfig.windowMode != 0;
  if (!platform.OpenDisplay(windowed, gameConfig.caption.view())) {
    ShowDisplayFailure();
    return DisplayStart::Failed;
  }
  shellState.windowOpen = 1;
  if (windowed) {
    const int depth = platform.DesktopDepth();
    if (depth != 16) {
      Box(Format(
          "現在の画面は %dビットです\nこのソフトは１６ビットカラーでお楽しみください\n\n安全の為終了します。"_sj,
          {depth}));
      ReleaseDisplay();
      return DisplayStart::Refused;
    }
  }
  if (gameConfig.colourDepth == 24)
    displayState.layout = kLayout888;
  else
    displayState.layout = options.pixelFormat555 ? kLayout555 : kLayout565;
  return StartDisplay() ? DisplayStart::Open : DisplayStart::Refused;
}

std::string ProgramFolder() {
  std::string exe = ExecutablePath();
  std::size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

}  // namespace

void ConnectFloors() {
  coreHooks.showErrorPage = ShowErrorPage;
  coreHooks.endGame = EndGame;
  variableHooks.redrawDisplay = RedrawVariableDisplay;
  variableHooks.markDisplayDirty = SetVariableDisplayDirty;
  surfaceHooks.drawDialogueFrame = DrawDialogueFrame;
  displayHooks.updateVariableDisplay = UpdateVariableDisplay;
  displayHooks.drawDialogueBox = DrawDialogueBox;
  displayHooks.drawVariableDisplay = DrawVariableDisplay;
  displayHooks.composeTextChoice = ComposeTextChoice;
  displayHooks.drawTyping = DrawTyping;
  displayHooks.drawTextInputBox = DrawTextInputBox;
  displayHooks.textPageDarkensScreen = TextPageDarkensScreen;
  displayHooks.releaseTopmostFromTextPage = ReleaseTopmostFromTextPage;
  displayHooks.oneShotWavePlaying = OneShotWavePlaying;
}

void InstallChoiceInput() {
  inputHooks.choiceAnswerCount = ChoiceAnswerCount;
  inputHooks.highlightedAnswer = HighlightedAnswer;
  inputHooks.setHighlightedAnswer = SetHighlightedAnswer;
  inputHooks.choiceAt = ChoiceAt;
  inputHooks.classifyBackScreenColour = ClassifyBackScreenColour;
  inputHooks.pictureChoiceHover = BackScreenChoiceHover;
  inputHooks.hideHoverPicture = HideHoverPicture;
  inputHooks.disarmChoiceTimer = DisarmChoiceTimer;
  inputHooks.chooseAnswer = ChooseAnswer;
}

void ResetPlayState() {
  ReleaseMovie();
  waitState = WaitState{};
  frameState = FrameState{};
  callStack.depth = 0;
  for (auto& n : callStack.names) n.Clear();
  callStack.returnLines.fill(0);
  callStack.rightClickName.Clear();
  callStack.rightClickSet = callStack.rightClickActive = callStack.rightClickEntryDepth = 0;
  mediaPaths = MediaPaths{};
  errorReporter = ErrorReporter{};
  waitSettings = WaitSettings{};
  ResetMessageWindow();
  ResetChoiceState();
  ResetTypingGame();
  ResetWaveImagePlayback();
  ResetVariableDisplay();
  declarationState = DeclarationState{};
  textInputBox = TextInputBox{};
  ClearVariables();
  displayState.maskColour = MaskColour{};
  displayState.backScreenView = 0;
  layerState = LayerState{};
  figureAnimation = FigureAnimation{};
  foregroundAnimation = ForegroundAnimation{};
  fadeState = FadeState{};
  overlapState = OverlapState{};
  scrollState = ScrollState{};
  wipeState = WipeState{};
  partialPictures = PartialPictureState{};
  backScreens = BackScreenState{};
  clickMarkState = ClickMarkState{};
  pseudoCursor = PseudoCursorState{};
  ResetSoundState();
  scenarioStore.lineCount = 0;
  programCounter = 0;
}

void ResetAllState() {
  ConnectFloors();
  ResetPlayState();
  gameConfig = GameConfig{};
  packedMode = PackedMode{};
  shellState = ShellState{};
  pointerState = PointerState{};
  if (fontFolder.registered) RemoveGameFonts();
  fontFolder = FontFolder{};
  displayState = DisplayState{};
  screenMarks = ScreenMarks{};
  ReleaseSurfaces();
}

int RunProgram(const RunOptions& options) {
  ConnectFloors();
  // 1. The game folder becomes the current folder.
  std::string folder = options.gameFolder.empty() ? ProgramFolder() : options.gameFolder;
  if (!HostFolderExists(folder)) {
    std::fprintf(stderr, "kataribedori: no such folder: %s\n", folder.c_str());
    return 2;
  }
  folder = AbsoluteHostPath(folder);
  SetHostCurrentFolder(folder);
  SetGameFolder(folder);

  // 2. The folder-depth check.
  if (!FolderDepthAllowed(folder)) return 0;

  // 3. The sweeper switch.
  if (options.sweep) return RunSweeper(options.sweepProcessId);
  // What killed runs left behind (half-written saves, run folders).
  SweepStaleFiles();

  // 4. Variables, random seed, the call stack's first level.
  ClearVariables();
  CrtSeed(static_cast<std::uint32_t>(GetPlatform().WallClockSeconds()));
  callStack.depth = 0;
  callStack.returnLines[0] = 0;

  // 5. The start file.
  if (!DetectStartFile(options.dev)) return 0;

  // 6. The configuration file.
  ReadConfiguration();
  RememberPlayedGame(gameConfig.caption.view());

  // 7, 8. The display notice and the MP3 question.
  if (!gameConfig.noticeOff) ShowDisplayNotice();
  if (gameConfig.askMp3Mode) AskMp3Mode();

  // 9. Wave channels: the mixer offers as many as the game plays (a test
  // may report a single one), so the single-channel notice, shown at the
  // first MP3 command, is armed only then, unless the configuration file
  // has "＃チャンク".  Plain mode then asks for the colour depth of a
  // full-screen game.
  if (options.waveOutputs < 2 && !gameConfig.waveChannelKey) gameConfig.singleChannelNoticePending = 1;
  if (!packedMode.packed && gameConfig.windowMode == 0 && !AskColourDepth()) return 0;

  // 10. The game's own fonts.
  RegisterGameFonts();

  // 11. The window and the display.
  if (const DisplayStart display = OpenWindowAndDisplay(options); display != DisplayStart::Open)
    return display == DisplayStart::Failed ? kDisplayLostExitCode : 0;

  // 12. Font faces.
  gameConfig.textFace.Set("ＭＳ Ｐゴシック"_sj);
  choiceWindow.face.Set("ＭＳ ゴシック"_sj);
  variableDisplay.face.Set("ＭＳ ゴシック"_sj);
  gameConfig.typingFace.Set("ＭＳ Ｐゴシック"_sj);

  // 13. The internal MP3 player plays into the wave output device.
  WireMp3Player();

  // 14. Scrambled saves.
  if (gameConfig.saveKey && packedMode.packed) gameConfig.scrambledSaves = 1;

  // 15, 16. The surfaces.
  if (!CreateSurfaces()) {
    ReleaseDisplay();
    return 0;
  }
  PrepareSurfaces();

  // 17, 18. The start scenario; a failure is already on the error page.
  LoadScenario(callStack.names[0].view());
  programCounter = 0;

  // 19. The main loop, with the input rules wired to the choices and Ctrl
  // to the text window.
  InstallChoiceInput();
  inputHooks.toggleTextWindow = ToggleTextWindowHidden;
  inputHooks.pseudoCursorOn = NormalPseudoCursorOn;
  screenMarks.checkEveryPass = options.composeCheck;
  StartAuthorLoop(options);
  PlayToStartOption(options);
  int code = RunMainLoop(options);
  ReleaseDisplay();
  // A frame that changed without a mark fails the compose check.
  if (screenMarks.missed > 0) return kComposeCheckExitCode;
  return code;
}

}  // namespace kb
