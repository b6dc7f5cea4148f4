// The real platform: an SDL window with a streaming texture of the game
// screen in the game's own pixel format, SDL's event queue and message boxes, and the wall clock.  Where
// the desktop cannot show a message box, the window shows the program's
// own.  Alt+Enter switches between window and full screen; F12 saves the
// game screen as a PNG file.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cp932.h"
#include "platform/desktop_box.h"
#include "platform/frame_pixels.h"
#include "platform/headless_platform.h"
#include "platform/image_file.h"
#include "platform/message_box_image.h"
#include "platform/mixer.h"
#include "platform/author_overlay.h"
#include "platform/overlay.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/sdl_audio.h"
#include "platform/trace.h"
#include "platform/window_icon.h"
#include "platform/x11_connection.h"

namespace kb {
namespace {

// Keys are taken by their place on the keyboard (the scancode), named as
// a Japanese keyboard names them, so the typing game's kana sit where that
// keyboard prints them and a US keyboard gives the same numbers for the
// same places.
int VirtualKeyOf(const SDL_Keysym& key) {
  const SDL_Scancode s = key.scancode;
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return vk::kF1 + (s - SDL_SCANCODE_F1);
  switch (s) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return vk::kReturn;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return vk::kShift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return vk::kControl;
    case SDL_SCANCODE_ESCAPE: return vk::kEscape;
    case SDL_SCANCODE_SPACE: return vk::kSpace;
    case SDL_SCANCODE_LEFT: return vk::kLeft;
    case SDL_SCANCODE_UP: return vk::kUp;
    case SDL_SCANCODE_RIGHT: return vk::kRight;
    case SDL_SCANCODE_DOWN: return vk::kDown;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return vk::kTab;
    case SDL_SCANCODE_PAGEUP: return vk::kPageUp;
    case SDL_SCANCODE_PAGEDOWN: return vk::kPageDown;
    case SDL_SCANCODE_MINUS: return vk::kMinus;
    case SDL_SCANCODE_EQUALS: return vk::kCaret;                  // "=" on a US keyboard
    case SDL_SCANCODE_INTERNATIONAL3: return vk::kYen;            // no US key there
    case SDL_SCANCODE_LEFTBRACKET: return vk::kAt;                // "[" on a US keyboard
    case SDL_SCANCODE_RIGHTBRACKET: return vk::kBracketLeft;      // "]"
    case SDL_SCANCODE_SEMICOLON: return vk::kSemicolon;
    case SDL_SCANCODE_APOSTROPHE: return vk::kColon;              // "'"
    case SDL_SCANCODE_BACKSLASH:                                  // the key left of Enter
    case SDL_SCANCODE_NONUSHASH: return vk::kBracketRight;
    case SDL_SCANCODE_COMMA: return vk::kComma;
    case SDL_SCANCODE_PERIOD: return vk::kPeriod;
    case SDL_SCANCODE_SLASH: return vk::kSlash;
    case SDL_SCANCODE_INTERNATIONAL1: return vk::kBackslash;      // no US key there
    default: return 0;
  }
}

std::function<void()> displayLostHandler;
bool displayLost = false;

void OnDisplayLost() {
  if (displayLost) _exit(kDisplayLostExitCode);  // lost again while ending
  displayLost = true;
  std::fputs("kataribedori: the connection to the display was lost; the game ends\n", stderr);
  if (displayLostHandler) displayLostHandler();
  _exit(kDisplayLostExitCode);
}

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(int desktopDepth)
      : start_(std::chrono::steady_clock::now()), desktopDepth_(desktopDepth) {
    WatchX11Connection(OnDisplayLost);
    // A write to a display that has gone would otherwise end the program
    // by SIGPIPE before the X library reports the loss to the handler.
    signal(SIGPIPE, SIG_IGN);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
    // Gamepads may be plugged in at any time: each one added is opened.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    postedType_ = SDL_RegisterEvents(1);
    wakeEvent_ = SDL_RegisterEvents(1);
  }
  ~SdlPlatform() override {
    if (noticeTimer_) SDL_RemoveTimer(noticeTimer_);
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    StopSignalWatcher();
    CloseDisplay();
    audio_.reset();
    // Posted events nobody took still own their InputEvent.
    SDL_Event e;
    while (postedType_ != static_cast<Uint32>(-1) &&
           SDL_PeepEvents(&e, 1, SDL_GETEVENT, postedType_, postedType_) == 1)
      delete static_cast<InputEvent*>(e.user.data1);
    SDL_Quit();
  }

  bool PollEvent(InputEvent& event) override {
    if (TerminationRequested() && !terminationSent_) {
      terminationSent_ = true;
      event = {EventType::CloseRequest, 0, 0, 0, {}};
      return true;
    }
    EndNoticeWhenDue();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (Translate(e, event)) return true;
    }
    return false;
  }

  void WaitForEvent(std::uint32_t timeoutMs) override {
    StartSignalWatcher();
    if (TerminationRequested()) return;
    if (timeoutMs == 0xFFFFFFFFu)
      SDL_WaitEvent(nullptr);
    else
      SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint32_t>(timeoutMs, 0x7FFFFFFF)));
  }

  void WakeMainLoop() override {
    if (wakeEvent_ == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  // The window's events are fetched from the display at most every few
  // milliseconds, and only on the thread that made the platform (the one
  // that runs the game); they are looked at where they lie in the queue,
  // none taken, so the main loop reads the Esc or the close box as ever.
  bool QuitPending() override {
    if (std::this_thread::get_id() != ownThread_) return false;
    if (TerminationRequested() && !terminationSent_) return true;
    const Uint32 now = SDL_GetTicks();
    if (quitCheckedAt_ != 0 && now - quitCheckedAt_ < kQuitCheckMs) return quitSeen_;
    quitCheckedAt_ = now == 0 ? 1 : now;
    SDL_PumpEvents();
    SDL_Event seen[64];
    quitSeen_ = SDL_PeepEvents(seen, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    const int keys = quitSeen_ ? 0 : SDL_PeepEvents(seen, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    for (int i = 0; i < keys && !quitSeen_; ++i)
      quitSeen_ = VirtualKeyOf(seen[i].key.keysym) == vk::kEscape;
    return quitSeen_;
  }

  // SDL's queue takes events from any thread; a posted event travels as an
  // event of our own type, its InputEvent kept until it is taken.
  void PostEvent(const InputEvent& event) override {
    if (postedType_ == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = postedType_;
    e.user.data1 = new InputEvent(event);
    if (SDL_PushEvent(&e) != 1) delete static_cast<InputEvent*>(e.user.data1);
  }

  MessageAnswer ShowMessageBox(std::string_view caption, std::string_view text,
                               MessageButtons buttons) override {
    std::string c = Cp932ToUtf8(caption), t = Cp932ToUtf8(text);
    SDL_MessageBoxButtonData data[3];
    int n = 0;
    auto add = [&](int id, const char* label, Uint32 flags) { data[n++] = {flags, id, label}; };
    switch (buttons) {
      case MessageButtons::Ok:
        add(static_cast<int>(MessageAnswer::Ok), "OK",
            SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
      case MessageButtons::YesNo:
        add(static_cast<int>(MessageAnswer::Yes), "はい", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(static_cast<int>(MessageAnswer::No), "いいえ", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
      case MessageButtons::YesNoCancel:
        add(static_cast<int>(MessageAnswer::Yes), "はい", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(static_cast<int>(MessageAnswer::No), "いいえ", 0);
        add(static_cast<int>(MessageAnswer::Cancel), "キャンセル", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    }
    SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, window_, c.c_str(), t.c_str(), n, data, nullptr};
    int pressed = data[0].buttonid;
    const char* shown = "system";
    MessageAnswer own = MessageAnswer::Ok;
    const DesktopBoxResult desktop = ShowDesktopBox(box, pressed);
    if (desktop == DesktopBoxResult::Abandoned) {
      // A termination signal: the box is closed and answered as Esc
      // answers it, and the game ends.
      shown = "closed";
      pressed = data[n - 1].buttonid;
    } else if (desktop == DesktopBoxResult::Answered) {
      if (pressed < 0) pressed = data[n - 1].buttonid;  // closed with Esc
    } else if (ShowOwnBox(caption, text, buttons, own)) {
      // The desktop has no dialog (an X server without the core fonts):
      // the game window shows our own.
      shown = "window";
      pressed = static_cast<int>(own);
    } else {
      // No window either: say it on the terminal and take the first
      // button, as an unattended box would.
      shown = "terminal";
      std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
      pressed = data[0].buttonid;
    }
    auto answer = static_cast<MessageAnswer>(pressed);
    Trace("messagebox", {TraceField::Text("caption", caption), TraceField::Text("text", text),
                         TraceField::Utf8("buttons", MessageButtonsName(buttons)),
                         TraceField::Utf8("answer", MessageAnswerName(answer)), TraceField::Utf8("shown", shown)});
    return answer;
  }

  void Beep() override {
    Trace("beep", {});
    if (std::shared_ptr<Mixer> mixer = Audio()) mixer->Add(MakeBeepVoice());
  }

  std::uint32_t RawTicks() override { return static_cast<std::uint32_t>(ElapsedMs()); }
  void Sleep(std::uint32_t ms) override { SDL_Delay(ms); }
  std::int64_t WallClockSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::int64_t ElapsedMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
        .count();
  }

  bool OpenDisplay(bool windowed, std::string_view captionCp932) override {
    const std::string caption = Cp932ToUtf8(captionCp932);
    if (window_) {
      // Made early for a message box: it becomes the game's window.
      SDL_SetWindowTitle(window_, caption.c_str());
      SDL_SetWindowFullscreen(window_, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      Redraw();
      return true;
    }
    return CreateWindow(caption, windowed);
  }

  // The window, its renderer and the texture of the game screen, shown
  // black.
  bool CreateWindow(const std::string& caption, bool windowed) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
      return false;
    }
    // When the display cannot be reached, SDL falls back to a driver that
    // draws into memory: the game would run on in a window nobody sees.
    // That is a display that failed, unless SDL_VIDEODRIVER asked for it.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && !std::getenv("SDL_VIDEODRIVER") &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      std::fprintf(stderr, "SDL video: no display could be opened (only SDL's \"%s\" driver started)\n", driver);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    if (windowed) {
      // A window shows the 640x480 picture as it is: SDL's software
      // renderer copies it into the window without a GL context.  Where GL
      // has no graphics card behind it (a virtual X server, a machine
      // without drivers) it is the processor's own GL, which brings a
      // compiler and takes about 90 MB more; with this a window needs about
      // 30 MB.  The environment's SDL_RENDER_DRIVER still picks another.
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                               kScreenHeight, flags);
    if (!window_) return false;
    SetWindowIcon(window_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      CloseDisplay();
      return false;
    }
    // The image keeps its aspect in any window size; pointer positions come
    // back in game-screen pixels.
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    // The texture of images other than the game's frame (our message box,
    // the frame with the player's layer over it); the game's own is made
    // in the format of its first frame.
    imageTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                      kScreenHeight);
    if (!imageTexture_) {
      CloseDisplay();
      return false;
    }
    ApplyScaling();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    // SDL takes text from the start; the game wants keys until its input
    // box opens.
    SDL_StopTextInput();
    SetOverlayRepaint([this] { ShowFrame(); });
    return true;
  }

  void CloseDisplay() override {
    SetOverlayRepaint({});
    if (!displayLost) {
      if (gameTexture_) SDL_DestroyTexture(gameTexture_);
      if (imageTexture_) SDL_DestroyTexture(imageTexture_);
      if (renderer_) SDL_DestroyRenderer(renderer_);
      if (window_) SDL_DestroyWindow(window_);
    }
    gameTexture_ = imageTexture_ = shown_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    frame_.Clear();
  }

  int DesktopDepth() override { return desktopDepth_; }

  using Platform::Present;
  // The game's frame goes into a texture of its own pixel format, only
  // where it changed: the renderer takes it as it is.  A copy is kept for
  // F12, our message box and the player's layer.
  void Present(const ScreenFrame& frame, std::span<const ScreenRect> changed) override {
    if (!renderer_) return;
    const bool formatChanged = frame_.Empty() || frame.format != frame_.Frame().format;
    const std::vector<ScreenRect> rects = frame_.Take(frame, changed);
    if (formatChanged && !MakeGameTexture(frame.format)) return;
    const ScreenFrame held = frame_.Frame();
    for (const ScreenRect& r : rects) {
      const SDL_Rect area{r.x, r.y, r.w, r.h};
      SDL_UpdateTexture(gameTexture_, &area, frame_.At(r.x, r.y), held.pitch);
    }
    ShowFrame();
  }

  // The last frame: the game's texture as it is, or, while the player's
  // layer or an author's overlay shows, a copy of the frame with them drawn
  // over it (the frame itself, which F12 saves, stays the game's).
  void ShowFrame() {
    if (!renderer_ || frame_.Empty() || !gameTexture_) return;
    if (!OverlayVisible() && !OverlayShown(OverlayPanel::Notice) && !OverlayShown(OverlayPanel::Developer)) {
      shown_ = gameTexture_;
    } else {
      frame_.ToRgb(rgb_);
      const std::uint8_t* rgb = OverlaidFrame(rgb_.data(), overlaid_);
      if (PaintOverlay(rgb, authorOverlaid_)) rgb = authorOverlaid_.data();
      SDL_UpdateTexture(imageTexture_, nullptr, rgb, kScreenWidth * 3);
      shown_ = imageTexture_;
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  bool MakeGameTexture(FramePixels format) {
    if (gameTexture_) SDL_DestroyTexture(gameTexture_);
    if (shown_ == gameTexture_) shown_ = nullptr;
    Uint32 sdlFormat = SDL_PIXELFORMAT_RGB24;
    switch (format) {
      case FramePixels::Rgb24: sdlFormat = SDL_PIXELFORMAT_RGB24; break;
      case FramePixels::Rgb565: sdlFormat = SDL_PIXELFORMAT_RGB565; break;
      case FramePixels::Rgb555: sdlFormat = SDL_PIXELFORMAT_RGB555; break;
      case FramePixels::Bgr24: sdlFormat = SDL_PIXELFORMAT_BGR24; break;
    }
    gameTexture_ = SDL_CreateTexture(renderer_, sdlFormat, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!gameTexture_) {
      std::fprintf(stderr, "SDL texture: %s\n", SDL_GetError());
      frame_.Clear();
      return false;
    }
    ApplyScaling();
    return true;
  }

  void PresentOverlayChange() override { ShowFrame(); }

  bool FullScreen() override {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  }
  void SetFullScreen(bool on) override {
    if (window_ && on != FullScreen()) ToggleFullScreen();
  }
  void SetSmoothScaling(bool smooth) override {
    smooth_ = smooth;
    ApplyScaling();
  }

  void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  void StartTextInput(int x, int y, int width, int height) override {
    SDL_Rect area{x, y, width, height};
    SDL_SetTextInputRect(&area);
    SDL_StartTextInput();
  }
  void StopTextInput() override { SDL_StopTextInput(); }

  bool PointerOverWindow() override {
    if (!window_) return false;
    int mx = 0, my = 0, wx = 0, wy = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetGlobalMouseState(&mx, &my);
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    return mx >= wx - left && mx <= wx + w + right && my >= wy - top && my <= wy + h + bottom;
  }

  std::shared_ptr<Mixer> Audio() override {
    if (!audioTried_) {
      audioTried_ = true;
      audio_ = SdlAudioOutput::Open();
      if (audio_) audio_->mixer()->SetVoiceEndedNotice([this] { WakeMainLoop(); });
    }
    return audio_ ? audio_->mixer() : nullptr;
  }

  bool IsHeadless() const override { return false; }

 private:
  bool Translate(const SDL_Event& e, InputEvent& out) {
    if (e.type == postedType_) {
      std::unique_ptr<InputEvent> posted(static_cast<InputEvent*>(e.user.data1));
      out = *posted;
      return true;
    }
    switch (e.type) {
      case SDL_QUIT: out = {EventType::CloseRequest, 0, 0, 0, {}}; return true;
      case SDL_KEYDOWN: {
        if (WindowKey(e.key.keysym)) return false;
        int key = VirtualKeyOf(e.key.keysym);
        if (key == 0) return false;
        out = {EventType::KeyDown, key, 0, 0, {}};
        out.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        return true;
      }
      case SDL_MOUSEMOTION:
        out = {
            EventType::MouseMove, 0, Clamp(e.motion.x, kScreenWidth), Clamp(e.motion.y, kScreenHeight), {}};
        return true;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          out = {EventType::LeftButtonDown,
                 0,
                 Clamp(e.button.x, kScreenWidth),
                 Clamp(e.button.y, kScreenHeight),
                 {}};
          return true;
        }
        if (e.button.button == SDL_BUTTON_RIGHT) {
          out = {EventType::RightButtonDown,
                 0,
                 Clamp(e.button.x, kScreenWidth),
                 Clamp(e.button.y, kScreenHeight),
                 {}};
          return true;
        }
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
          out = {EventType::PointerLeft, 0, 0, 0, {}};
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Redraw();
          out = {EventType::Exposed, 0, 0, 0, {}};
          return true;
        }
        return false;
      case SDL_TEXTINPUT: out = {EventType::TextInput, 0, 0, 0, e.text.text}; return true;
      case SDL_DROPFILE:
        out = {EventType::Drop, 0, 0, 0, e.drop.file ? e.drop.file : ""};
        SDL_free(e.drop.file);
        return true;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_IsGameController(e.cdevice.which)) {
          if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
        }
        return false;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
            SDL_GameControllerClose(*it);
            pads_.erase(it);
            break;
          }
        return false;
      case SDL_CONTROLLERBUTTONDOWN: {
        const int button = PadButtonOf(e.cbutton.button);
        if (button == 0) return false;
        out = {EventType::PadButton, button, 0, 0, {}};
        return true;
      }
      case SDL_MOUSEWHEEL: {
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches == 0) return false;
        out = {EventType::Wheel, 0, 0, notches > 0 ? 1 : -1, {}};
        return true;
      }
      default: return false;
    }
  }

  // A signal that ends the game must end a wait for events too: a thread
  // watches the signal pipe and wakes the loop.
  void StartSignalWatcher() {
    if (watcher_.joinable() || TerminationSignalFd() < 0) return;
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    watcher_ = std::thread([this] {
      pollfd fds[2] = {{TerminationSignalFd(), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      for (;;) {
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (fds[0].revents) {
          char drain[16];
          while (read(fds[0].fd, drain, sizeof drain) > 0) {
          }
          WakeMainLoop();
        }
      }
    });
  }

  void StopSignalWatcher() {
    if (!watcher_.joinable()) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(stopPipe_[1], &byte, 1);
    watcher_.join();
    close(stopPipe_[0]);
    close(stopPipe_[1]);
  }

  static int PadButtonOf(Uint8 button) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::A);
      case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadButton::B);
      case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadButton::Up);
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadButton::Down);
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::Left);
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::Right);
      case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::Start);
      case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(PadButton::LeftShoulder);
      case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(PadButton::RightShoulder);
      default: return 0;
    }
  }

  static int Clamp(int v, int limit) { return v < 0 ? 0 : (v >= limit ? limit - 1 : v); }

  // Sharp: nearest pixels, in whole multiples when the window holds at
  // least one; smooth: linear.
  void ApplyScaling() {
    if (!renderer_) return;
    for (SDL_Texture* texture : {gameTexture_, imageTexture_})
      if (texture) SDL_SetTextureScaleMode(texture, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_RenderSetIntegerScale(renderer_, !smooth_ && w >= kScreenWidth && h >= kScreenHeight ? SDL_TRUE : SDL_FALSE);
  }

  // What is shown, drawn again (black before anything is).
  void Redraw() {
    if (!renderer_) return;
    ApplyScaling();
    SDL_RenderClear(renderer_);
    if (shown_) SDL_RenderCopy(renderer_, shown_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Shows an image other than the game screen (our message box).
  void ShowImage(const std::uint8_t* rgb) {
    SDL_UpdateTexture(imageTexture_, nullptr, rgb, kScreenWidth * 3);
    shown_ = imageTexture_;
    Redraw();
  }

  // The game screen again, as last presented (black before the first).
  void RestoreFrame() {
    if (frame_.Empty()) {
      shown_ = nullptr;
      Redraw();
    } else {
      ShowFrame();
    }
  }

  // Keys of the window itself, which the game never sees: Alt+Enter and
  // F12.
  bool WindowKey(const SDL_Keysym& key) {
    if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) {
      ToggleFullScreen();
      return true;
    }
    if (key.sym == SDLK_F12) {
      SaveScreenshot();
      return true;
    }
    return false;
  }

  void ToggleFullScreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Redraw();
    Trace("fullscreen", {TraceField("on", full ? 0 : 1)});
  }

  // F12: the game screen as last presented, into the pictures folder's
  // "kataribedori" folder ($XDG_PICTURES_DIR), else the program's data
  // folder ($XDG_DATA_HOME/kataribedori, by default
  // ~/.local/share/kataribedori), under a name made of the date and time.
  void SaveScreenshot() {
    if (frame_.Empty()) return;
    namespace fs = std::filesystem;
    // Folders are made only below one the environment names that exists.
    std::error_code ec;
    auto exists = [&](const char* dir) { return dir && dir[0] == '/' && fs::is_directory(dir, ec); };
    fs::path folder;
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); exists(pictures)) {
      folder = fs::path(pictures) / "kataribedori";
    } else if (const char* data = std::getenv("XDG_DATA_HOME"); exists(data)) {
      folder = fs::path(data) / "kataribedori";
    } else if (const char* home = std::getenv("HOME"); exists(home)) {
      folder = fs::path(home) / ".local/share/kataribedori";
    } else {
      std::fprintf(stderr, "kataribedori: no folder for the screenshot: neither $XDG_PICTURES_DIR, "
                           "$XDG_DATA_HOME nor $HOME names a folder that exists\n");
      return;
    }
    fs::create_directories(folder, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path file;
    for (int n = 1; n < 1000; ++n) {
      std::string name = "kataribedori-";
      name += stamp;
      if (n > 1) {
        name += '-';
        name += std::to_string(n);
      }
      name += ".png";
      file = folder / name;
      if (!fs::exists(file, ec)) break;
    }
    frame_.ToRgb(rgb_);
    const bool written = WritePng(file.string(), rgb_.data(), kScreenWidth, kScreenHeight);
    if (!written) std::fprintf(stderr, "kataribedori: cannot write the screenshot %s\n", file.c_str());
    ShowNotice(written ? "画面を保存しました: " + file.string() : "画面を保存できませんでした: " + file.string());
    Trace("screenshot", {TraceField::Utf8("path", file.string()), TraceField("written", written ? 1 : 0)});
  }

  // A notice over the game for a few seconds; a timer wakes the loop to
  // take it away.
  void ShowNotice(const std::string& utf8) {
    SetOverlayNotice(utf8);
    noticeUntil_ = ElapsedMs() + kNoticeMs;
    PresentOverlayChange();
    if (noticeTimer_) SDL_RemoveTimer(noticeTimer_);
    noticeTimer_ = SDL_AddTimer(
        kNoticeMs + 20,
        [](Uint32, void* self) -> Uint32 {
          static_cast<SdlPlatform*>(self)->WakeMainLoop();
          return 0;
        },
        this);
  }
  void EndNoticeWhenDue() {
    if (noticeUntil_ == 0 || ElapsedMs() < noticeUntil_) return;
    noticeUntil_ = 0;
    SetOverlayNotice({});
    PresentOverlayChange();
  }

  // Our own message box in the game window (made for it when the game has
  // none yet), answered with the mouse, Enter or Space (the marked
  // button), Esc (the last button), and the arrow keys or Tab (which move
  // the mark).  False when there is no window to show it in.
  bool ShowOwnBox(std::string_view caption, std::string_view text, MessageButtons buttons,
                  MessageAnswer& answer) {
    if (!window_ && !CreateWindow(Cp932ToUtf8(caption), true)) return false;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    if (!frame_.Empty()) frame_.ToRgb(rgb_);
    MessageBoxImage box(caption, text, buttons, frame_.Empty() ? nullptr : rgb_.data());
    const int last = box.EscapeButton();
    int focus = 0;
    int chosen = -1;
    ShowImage(box.Draw(focus).data());
    // The box waits for events only: it is drawn again when the window is
    // uncovered (a window just made is shown only once it is mapped) or
    // an input changes it.  A signal that ends the game wakes the wait.
    StartSignalWatcher();
    std::vector<SDL_Event> posted;  // events posted for the game meanwhile, kept for it
    while (chosen < 0) {
      if (TerminationRequested()) {
        chosen = last;
        break;
      }
      SDL_Event e;
      if (!SDL_WaitEvent(&e)) continue;
      if (e.type == postedType_) {
        posted.push_back(e);
        continue;
      }
      int moved = focus;
      switch (e.type) {
        case SDL_QUIT:
          // Closing the window answers the box as Esc does, and then ends
          // the game.
          chosen = last;
          SDL_PushEvent(&e);
          break;
        case SDL_KEYDOWN:
          if (WindowKey(e.key.keysym)) break;
          switch (e.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE: chosen = focus; break;
            case SDLK_ESCAPE: chosen = last; break;
            case SDLK_LEFT:
            case SDLK_UP: moved = focus > 0 ? focus - 1 : last; break;
            case SDLK_RIGHT:
            case SDLK_DOWN:
            case SDLK_TAB: moved = focus < last ? focus + 1 : 0; break;
            default: break;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) chosen = box.ButtonAt(e.button.x, e.button.y);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
              e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            Redraw();
          break;
        default: break;
      }
      if (moved != focus) {
        focus = moved;
        ShowImage(box.Draw(focus).data());
      }
    }
    for (SDL_Event& e : posted) {
      if (SDL_PushEvent(&e) != 1) delete static_cast<InputEvent*>(e.user.data1);
    }
    answer = box.Buttons()[static_cast<std::size_t>(chosen)].answer;
    RestoreFrame();
    return true;
  }

  const std::thread::id ownThread_ = std::this_thread::get_id();
  static constexpr Uint32 kQuitCheckMs = 20;
  Uint32 quitCheckedAt_ = 0;
  bool quitSeen_ = false;
  Uint32 postedType_ = static_cast<Uint32>(-1);
  std::chrono::steady_clock::time_point start_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* gameTexture_ = nullptr;   // the game's frame, in its own format
  SDL_Texture* imageTexture_ = nullptr;  // R, G, B images: our box, the frame with overlays
  SDL_Texture* shown_ = nullptr;         // the one in the window
  int desktopDepth_;
  bool terminationSent_ = false;
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);
  std::thread watcher_;
  int stopPipe_[2] = {-1, -1};
  std::unique_ptr<SdlAudioOutput> audio_;
  bool audioTried_ = false;
  bool smooth_ = false;
  std::vector<SDL_GameController*> pads_;
  static constexpr int kNoticeMs = 2500;
  std::int64_t noticeUntil_ = 0;  // ElapsedMs at which the notice goes; 0: none
  SDL_TimerID noticeTimer_ = 0;
  FrameCopy frame_;                   // the last presented frame, for F12, our boxes, overlays
  std::vector<std::uint8_t> rgb_;      // it as R, G, B rows, when one of those needs it
  std::vector<std::uint8_t> overlaid_;  // the frame with the player's layer, as shown
  std::vector<std::uint8_t> authorOverlaid_;  // and with the author's overlays
};

std::unique_ptr<Platform> current;

}  // namespace

Platform& GetPlatform() { return *current; }
bool QuitPendingNow() { return current && current->QuitPending(); }
void SetDisplayLostHandler(std::function<void()> handler) { displayLostHandler = std::move(handler); }
void SetPlatform(std::unique_ptr<Platform> platform) { current = std::move(platform); }
std::unique_ptr<Platform> CreateSdlPlatform(int desktopDepth) {
  return std::make_unique<SdlPlatform>(desktopDepth);
}

}  // namespace kb
