// The real platform: an SDL window with a streaming texture of the game
// screen, SDL's event queue and message boxes, and the wall clock.  Where
// the desktop cannot show a message box, the window shows the program's
// own.  Alt+Enter switches between window and full screen; F12 saves the
// game screen as a PNG file.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/cp932.h"
#include "platform/headless_platform.h"
#include "platform/image_file.h"
#include "platform/message_box_image.h"
#include "platform/mixer.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/sdl_audio.h"
#include "platform/trace.h"

namespace kb {
namespace {

int VirtualKeyOf(const SDL_Keysym& key) {
  SDL_Keycode k = key.sym;
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return vk::kF1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::kReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::kControl;
    case SDLK_ESCAPE: return vk::kEscape;
    case SDLK_SPACE: return vk::kSpace;
    case SDLK_LEFT: return vk::kLeft;
    case SDLK_UP: return vk::kUp;
    case SDLK_RIGHT: return vk::kRight;
    case SDLK_DOWN: return vk::kDown;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
  }
}

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(int desktopDepth)
      : start_(std::chrono::steady_clock::now()), desktopDepth_(desktopDepth) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
  }
  ~SdlPlatform() override {
    CloseDisplay();
    audio_.reset();
    SDL_Quit();
  }

  bool PollEvent(InputEvent& event) override {
    if (TerminationRequested() && !terminationSent_) {
      terminationSent_ = true;
      event = {EventType::CloseRequest, 0, 0, 0, {}};
      return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (Translate(e, event)) return true;
    }
    return false;
  }

  void WaitForEvent(std::uint32_t timeoutMs) override {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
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
    if (SDL_ShowMessageBox(&box, &pressed) == 0) {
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

  std::uint32_t Ticks() override { return static_cast<std::uint32_t>(ElapsedMs()); }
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
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                               kScreenHeight, flags);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      CloseDisplay();
      return false;
    }
    // The image keeps its aspect in any window size; pointer positions come
    // back in game-screen pixels.
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    if (!texture_) {
      CloseDisplay();
      return false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SDL_StartTextInput();
    return true;
  }

  void CloseDisplay() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    frame_.clear();
  }

  int DesktopDepth() override { return desktopDepth_; }

  void Present(const std::uint8_t* rgb) override {
    if (!renderer_) return;
    frame_.assign(rgb, rgb + static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
    SDL_UpdateTexture(texture_, nullptr, rgb, kScreenWidth * 3);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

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
    }
    return audio_ ? audio_->mixer() : nullptr;
  }

  bool IsHeadless() const override { return false; }

 private:
  bool Translate(const SDL_Event& e, InputEvent& out) {
    switch (e.type) {
      case SDL_QUIT: out = {EventType::CloseRequest, 0, 0, 0, {}}; return true;
      case SDL_KEYDOWN: {
        if (WindowKey(e.key.keysym)) return false;
        int key = VirtualKeyOf(e.key.keysym);
        if (key == 0) return false;
        out = {EventType::KeyDown, key, 0, 0, {}};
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
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
        return false;
      case SDL_TEXTINPUT: out = {EventType::TextInput, 0, 0, 0, e.text.text}; return true;
      default: return false;
    }
  }

  static int Clamp(int v, int limit) { return v < 0 ? 0 : (v >= limit ? limit - 1 : v); }

  void Redraw() {
    if (!renderer_) return;
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Shows an image other than the game screen (our message box).
  void ShowImage(const std::uint8_t* rgb) {
    SDL_UpdateTexture(texture_, nullptr, rgb, kScreenWidth * 3);
    Redraw();
  }

  // The game screen again, as last presented (black before the first).
  void RestoreFrame() {
    if (frame_.empty()) {
      std::vector<std::uint8_t> black(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 0);
      ShowImage(black.data());
    } else {
      ShowImage(frame_.data());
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
    if (frame_.empty()) return;
    namespace fs = std::filesystem;
    fs::path folder;
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures) {
      folder = fs::path(pictures) / "kataribedori";
    } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
      folder = fs::path(data) / "kataribedori";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
      folder = fs::path(home) / ".local/share/kataribedori";
    } else {
      return;
    }
    std::error_code ec;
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
    const bool written = WritePng(file.string(), frame_.data(), kScreenWidth, kScreenHeight);
    if (!written) std::fprintf(stderr, "kataribedori: cannot write the screenshot %s\n", file.c_str());
    Trace("screenshot", {TraceField::Utf8("path", file.string()), TraceField("written", written ? 1 : 0)});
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
    MessageBoxImage box(caption, text, buttons, frame_.empty() ? nullptr : frame_.data());
    const int last = box.EscapeButton();
    int focus = 0;
    int chosen = -1;
    ShowImage(box.Draw(focus).data());
    while (chosen < 0) {
      if (TerminationRequested()) {
        chosen = last;
        break;
      }
      SDL_Event e;
      if (!SDL_WaitEventTimeout(&e, 100)) {
        // A window just made may not have been mapped at the first
        // drawing: the box is drawn again while nothing happens.
        Redraw();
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
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
          break;
        default: break;
      }
      if (moved != focus) {
        focus = moved;
        ShowImage(box.Draw(focus).data());
      }
    }
    answer = box.Buttons()[static_cast<std::size_t>(chosen)].answer;
    RestoreFrame();
    return true;
  }

  std::chrono::steady_clock::time_point start_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int desktopDepth_;
  bool terminationSent_ = false;
  std::unique_ptr<SdlAudioOutput> audio_;
  bool audioTried_ = false;
  std::vector<std::uint8_t> frame_;  // the last presented frame, for F12 and our boxes
};

std::unique_ptr<Platform> current;

}  // namespace

Platform& GetPlatform() { return *current; }
void SetPlatform(std::unique_ptr<Platform> platform) { current = std::move(platform); }
std::unique_ptr<Platform> CreateSdlPlatform(int desktopDepth) {
  return std::make_unique<SdlPlatform>(desktopDepth);
}

}  // namespace kb
