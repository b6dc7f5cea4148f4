// Gamepads: the window's platform turns a game controller's buttons into
// events (checked with SDL's virtual joystick, plugged in while the game
// runs), and the player's layer gives each button its meaning (headless,
// through the input script's "pad").
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/game_fixture.h"

namespace {

using kbtest::TraceEvent;

TEST(Gamepad, AControllerPluggedInLaterReportsItsButtons) {
  std::unique_ptr<kb::Platform> platform = kb::CreateSdlPlatform(16);
  kb::InputEvent event;
  while (platform->PollEvent(event)) {
  }
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  // The platform opens the controller when it hears of it.
  while (platform->PollEvent(event)) {
  }
  const struct {
    SDL_GameControllerButton sdl;
    kb::PadButton pad;
  } buttons[] = {{SDL_CONTROLLER_BUTTON_A, kb::PadButton::A},
                 {SDL_CONTROLLER_BUTTON_B, kb::PadButton::B},
                 {SDL_CONTROLLER_BUTTON_DPAD_UP, kb::PadButton::Up},
                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kb::PadButton::Right},
                 {SDL_CONTROLLER_BUTTON_START, kb::PadButton::Start},
                 {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kb::PadButton::LeftShoulder},
                 {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kb::PadButton::RightShoulder}};
  for (const auto& b : buttons) {
    std::vector<int> got;
    for (int state : {1, 0}) {
      SDL_JoystickSetVirtualButton(joystick, b.sdl, static_cast<Uint8>(state));
      SDL_JoystickUpdate();
      while (platform->PollEvent(event))
        if (event.type == kb::EventType::PadButton) got.push_back(event.key);
    }
    // One event as the button goes down, none as it comes up.
    EXPECT_EQ(got, std::vector<int>{static_cast<int>(b.pad)}) << SDL_GameControllerGetStringForButton(b.sdl);
  }
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
  while (platform->PollEvent(event)) {
  }
}

TEST(Gamepad, EachButtonDoesWhatItsKeyDoes) {
  kbtest::TempFolder game;
  kbtest::WritePackedGame(game, "＃セリフ\n一\n\n＃セリフ\n二\n\n＃セリフ\n三\n\n");
  // Start and B open and close the menu, the left shoulder the history;
  // A answers the click wait; the right shoulder turns skip on (which
  // stops at the unseen page).
  const auto run = kbtest::RunHeadless(game.path(), "wait\npad START\npad DOWN\npad B\npad LB\npad B\npad A\nwait\n"
                                                    "pad LB\npad LB\npad B\npad RB\nwait\n");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<std::string> story;
  for (const TraceEvent& e : run.trace)
    if (e.ev == "menu" || e.ev == "history" || e.ev == "skip")
      story.push_back(e.ev + " " + e.Text("op") + (e.number.count("page") ? " " + std::to_string(e.Number("page")) : ""));
  EXPECT_EQ(story, (std::vector<std::string>{"menu open", "menu close", "history open 1", "history close",
                                             "history open 2", "history scroll 1", "history close", "skip on",
                                             "skip off"}));
}

}  // namespace
