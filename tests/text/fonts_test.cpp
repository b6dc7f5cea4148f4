// The face commands and the variable display's commands, run in-process.
#include "text/fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_reporter.h"
#include "core/game_config.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "display/surface_set.h"
#include "platform/text_renderer.h"
#include "script/choices.h"
#include "support/engine_fixture.h"
#include "text/text_style.h"
#include "text/variable_display.h"
#include "vars/variables.h"

using kbtest::Sjis;

namespace {

// Fresh clears the wait state and the reporter, so each Run sees only its own report. An empty
// lastMessage means nothing was reported.
class TextCommands : public kbtest::EngineTest {
 protected:
  void Fresh() {
    kb::waitState = kb::WaitState{};
    kb::errorReporter = kb::ErrorReporter{};
  }
  // The order matters: reset first, so that errors from the previous scenario do not carry over
  // into the one loaded next.
  void Run(const std::string& scenario) {
    Fresh();
    LoadScenarioText(scenario);
    RunUntilWaiting();
  }
  std::string Message() const { return kb::errorReporter.lastMessage; }
  std::string Detail() const { return kb::errorReporter.lastDetail; }
};

// Every command is tried with every face line. stored() reads the face back from where each
// command keeps it.
TEST_F(TextCommands, TheFaceRuleForEachCommand) {
  const struct {
    const char* command;
    const char* failure;
    const char* missing;
    std::string_view (*stored)();
  } commands[] = {
      {"＃フォント", "フォント指定が間違っています", "＃フォントの指定がありません",
       [] { return kb::gameConfig.textFace.view(); }},
      {"＃選択フォント", "選択フォント指定が間違っています", "＃選択フォントの指定がありません",
       [] { return kb::choiceWindow.face.view(); }},
      {"＃変数表示フォント", "変数表示フォント指定が間違っています", "＃変数表示フォントの指定がありません",
       [] { return kb::variableDisplay.face.view(); }},
  };
  const struct {
    const char* line;
    const char* face;
    bool known;
  } lines[] = {
      {"ゴシック", "ＭＳ Ｐゴシック", true},
      {"ゴシック 固定", "ＭＳ ゴシック", true},
      {"明朝", "ＭＳ Ｐ明朝", true},
      {"明朝　固定", "ＭＳ 明朝", true},
      {"太いゴシック", "太いゴシック", false},  // ゴシック only later in the line: a name of its own
      {"IPAMincho", "IPAMincho", true},         // an installed family by its own name
      {"どこにもない書体", "どこにもない書体", false},
  };
  for (const auto& c : commands) {
    for (const auto& l : lines) {
      SCOPED_TRACE(std::string(c.command) + " " + l.line);
      Run(std::string(c.command) + "\n" + l.line + "\n＃クリック待ち\n");
      // The stored face is the mapped name, even when the platform could not load it.
      EXPECT_EQ(c.stored(), Sjis(l.face)) << "a failed face is kept too";
      if (l.known) {
        EXPECT_EQ(Message(), "") << "nor is the face line run as a line of its own";
      } else {
        EXPECT_EQ(Message(), Sjis(c.failure));
        EXPECT_EQ(Detail(), Sjis(l.face));
        EXPECT_EQ(kb::errorReporter.lastLine, 2);
      }
    }
    // An empty face line gives the missing-face report, with no detail.
    Run(std::string(c.command) + "\n\n＃クリック待ち\n");
    EXPECT_EQ(Message(), Sjis(c.missing));
    EXPECT_EQ(Detail(), "");
  }
}

// A failed face leaves the platform default in use. The next style line tries the stored name
// again, falls back without reporting, and keeps that name as it is.
TEST_F(TextCommands, AFailedTextFaceDrawsInTheDefaultFaceAndIsTriedAgainSilently) {
  Run("＃フォント\nどこにもない書体\n");
  EXPECT_EQ(Message(), Sjis("フォント指定が間違っています"));
  ASSERT_NE(kb::textStyle.font, kb::kNoFont) << "the platform's default face stands in";
  Run("＃文字赤\n＃クリック待ち\n");
  EXPECT_EQ(Message(), "") << "the style line falls back without a report";
  EXPECT_EQ(kb::FontFamilyName(kb::textStyle.font), "IPAPGothic");
  EXPECT_EQ(kb::gameConfig.textFace.view(), Sjis("どこにもない書体"));

  // A named face that exists is made at once, in the current size (the
  // scenario then ends: no style line follows).
  Run("＃文字大\n＃フォント\nIPAMincho\n");
  EXPECT_EQ(kb::FontFamilyName(kb::textStyle.font), "IPAMincho");
  // ＃文字大 sets the size first, so the face made by ＃フォント measures 38 high.
  EXPECT_EQ(kb::MeasureText(kb::textStyle.font, "A").height, 38);
}

// ---------------------------------------------------------------------------
// The variable display's commands.

std::string DisplayLines(int n) {
  // DisplayLines(2), for example, gives "行1＃（Ａ）＃\n行2＃（Ａ）＃\n".
  std::string lines;
  for (int i = 1; i <= n; ++i) lines += "行" + std::to_string(i) + "＃（Ａ）＃\n";
  return lines;
}

// The first two-line ＃変数表示 always succeeds. When the second one fails, the display stays on and
// keeps its count of 2.
TEST_F(TextCommands, DisplayLinesUpToTwentyAreTakenAndTheCounterSkipsTheBlock) {
  const std::string declare = "＃変数宣言\nＡ\n\n＃変数表示\n行＃（Ａ）＃\n二行目\n\n";
  const struct {
    int given;
    const char* message;
    int lineCount;  // two from the first "＃変数表示" when the second fails
  } cases[] = {
      {0, "表示するべき変数がありません", 2},
      {20, "", 20},
      {21, "表示する変数の行が多すぎます", 2},
      {25, "表示する変数の行が多すぎます", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    kb::ResetVariableDisplay();
    kb::ClearVariables();
    Run(declare + "＃変数表示\n" + DisplayLines(c.given) + "\n＃クリック待ち\n");
    const int command = 7;
    EXPECT_EQ(Message(), Sjis(c.message));
    EXPECT_EQ(kb::variableDisplay.on, 1);
    EXPECT_EQ(kb::variableDisplay.lineCount, c.lineCount);
    if (c.given > 20) {
      EXPECT_EQ(Detail(), Sjis("行21＃（Ａ）＃"));
      EXPECT_EQ(kb::errorReporter.lastLine, command + 1 + 21);
      EXPECT_EQ(kb::variableDisplay.lines[19].view(), Sjis("行20＃（Ａ）＃")) << "the first 20 are stored";
    }
    if (c.given == 0) {
      EXPECT_EQ(Detail(), Sjis("＃変数表示の後をチェックしてください"));
    }
    // Past a report, the next line to run is the one after the block.
    if (kb::waitState.halted) {
      // After a report the run is halted. Clearing halted and clickWait resumes it, to check where
      // the counter went.
      kb::waitState.halted = kb::waitState.clickWait = 0;
      RunUntilWaiting();
    }
    // programCounter - 1 is the last line run; ＃クリック待ち shows that the rest of the failed block was
    // skipped.
    EXPECT_EQ(kb::LineAt(kb::programCounter - 1), Sjis("＃クリック待ち"));
    EXPECT_EQ(kb::waitState.halted, 0);
  }
}

// A refused position leaves the default (20, 20). A full-width －1 is parsed and reported in ASCII
// as -1.
TEST_F(TextCommands, TheDisplayPositionIsCheckedBeforeItIsStored) {
  const struct {
    const char* x;
    const char* y;
    const char* message;
    const char* detail;
    int storedX, storedY;
  } cases[] = {
      {"640", "480", "", "", 640, 480},
      {"", "5", "＃変数表示位置のＸが指定されていません", "", 20, 20},
      {"5", "", "＃変数表示位置のＹが指定されていません", "", 20, 20},
      {"641", "0", "変数表示位置のＸが画面からはみ出ています", "641", 20, 20},
      {"0", "－1", "変数表示位置のＹが画面からはみ出ています", "-1", 20, 20},
      {"なし＋1", "0", "ERR:該当する なし が宣言されていません", "なし＋1", 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x) + "," + c.y);
    kb::ResetVariableDisplay();
    Run(std::string("＃変数表示位置\n") + c.x + "\n" + c.y + "\n＃クリック待ち\n");
    EXPECT_EQ(Message(), Sjis(c.message));
    EXPECT_EQ(Detail(), Sjis(c.detail));
    EXPECT_EQ(kb::variableDisplay.x, c.storedX);
    EXPECT_EQ(kb::variableDisplay.y, c.storedY);
  }
}

// Ｂ［Ｉ］ is valid with Ｉ at 0, when the display is made. After Ｉ＝5 it is out of range, and the
// failure only shows up when the screen is composed.
TEST_F(TextCommands, AReferenceThatFailsAtTheCompositionLeavesTheErrorPageUp) {
  Run("＃変数宣言\nＢ［2］\nＩ\n\n＃変数表示\n値＃（Ｂ［Ｉ］）＃\n\nＩ＝5\n＃クリック待ち\n");
  EXPECT_EQ(Message(), "") << "Ｂ［0］ exists when the box is made";
  EXPECT_EQ(kb::variableDisplay.dirty, 1) << "the assignment marked the box";
  kb::ComposeScreen();
  EXPECT_EQ(kb::waitState.halted, 1);
  EXPECT_NE(Message(), "");
  // The halt draws a red page onto the back surface instead of the composed screen.
  EXPECT_EQ(kb::PixelToRgb(kb::surfaceSet.back, 1, 1).r, 255) << "the red page, not a composed screen";
  EXPECT_EQ(kb::PixelToRgb(kb::surfaceSet.back, 1, 1).g, 0);
  EXPECT_EQ(kb::variableDisplay.dirty, 0) << "the redraw is not repeated behind the page";
}

}  // namespace
