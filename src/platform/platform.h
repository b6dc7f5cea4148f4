#pragma once
// The services the game asks of the operating system, in the game's own
// words.  Two implementations exist: a real one (a window, the sound card,
// the wall clock) and a headless one (a scripted event queue, a virtual
// clock, frames kept in memory).  Engine code reaches the system only
// through this interface and the free functions of the other platform
// headers; no library or operating-system header appears outside
// src/platform.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kb {

class Mixer;

// Win32 virtual-key numbers of the keys the window procedure handles.
// Letters and digits use their ASCII capitals, as Win32 does.  The symbol
// keys are named by what a Japanese (JIS) keyboard prints on them; a key
// is identified by its place on the keyboard, so a US keyboard's key in
// the same place gives the same number.
namespace vk {
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kF1 = 112;  // F2 … F12 follow it
inline constexpr int kColon = 0xBA;         // ":" (ｹ), right of ";"
inline constexpr int kSemicolon = 0xBB;     // ";" (ﾚ), right of L
inline constexpr int kComma = 0xBC;         // "," (ﾈ)
inline constexpr int kMinus = 0xBD;         // "-" (ﾎ), right of 0
inline constexpr int kPeriod = 0xBE;        // "." (ﾙ)
inline constexpr int kSlash = 0xBF;         // "/" (ﾒ)
inline constexpr int kAt = 0xC0;            // "@" (ﾞ), right of P
inline constexpr int kBracketLeft = 0xDB;   // "[" (ﾟ), right of "@"
inline constexpr int kYen = 0xDC;           // "¥" (ｰ), right of "^"
inline constexpr int kBracketRight = 0xDD;  // "]" (ﾑ), right of ":"
inline constexpr int kCaret = 0xDE;         // "^" (ﾍ), right of "-"
inline constexpr int kBackslash = 0xE2;     // "\" (ﾛ), right of "/"
}  // namespace vk

enum class EventType {
  KeyDown,          // key: virtual-key number
  MouseMove,        // x, y: game-screen pixels
  LeftButtonDown,   // x, y
  RightButtonDown,  // x, y
  CloseRequest,     // the window's close box, or SIGTERM/SIGINT
  PointerLeft,      // the pointer left the client area
  TextInput,        // text: UTF-8 typed into the text-input box
  TypingSoundDone,  // a sound of the typing game has played out (posted
                    // from the audio thread, handled on the main thread)
  Exposed,          // the window was uncovered or resized: its picture is
                    // drawn again
  Drop,             // text: the host path (UTF-8) of a file or folder
                    // dropped on the window
  Wheel,            // y: the mouse wheel turned, +1 a notch up, -1 down
  PadButton,        // key: a gamepad's button went down (PadButton below)
};

// The buttons of a gamepad (a game controller of the usual layout), by
// their place: A the bottom face button, B the right one.
enum class PadButton { A = 1, B, Up, Down, Left, Right, Start, LeftShoulder, RightShoulder };

struct InputEvent {
  EventType type = EventType::KeyDown;
  int key = 0;
  int x = 0;
  int y = 0;
  std::string text;
  bool shift = false;  // KeyDown: a Shift key was held
};

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// Size of the game screen; every presented frame has it.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// How the pixels of a presented frame are stored: the game's surfaces are
// shown in their own format, so presenting converts nothing.
enum class FramePixels {
  Rgb24,   // R, G, B bytes
  Rgb565,  // 16 bits, least significant byte first: 5 bits red, 6 green, 5 blue
  Rgb555,  // 16 bits: 5 bits each of red, green and blue, the top bit unused
  Bgr24,   // 24 bits, least significant byte first: blue, green, red bytes
};

// One 640x480 frame: rows `pitch` bytes apart.
struct ScreenFrame {
  const std::uint8_t* pixels = nullptr;
  int pitch = 0;
  FramePixels format = FramePixels::Rgb24;
};

// A rectangle of the screen, in game-screen pixels.
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- events -----------------------------------------------------------
  // Takes the next event without waiting; false when there is none.
  virtual bool PollEvent(InputEvent& event) = 0;
  // Blocks until an event arrives or timeoutMs pass; 0xFFFFFFFF waits for
  // an event only.  Used only while the game waits for something, so a
  // waiting game costs no processor time.  A signal that ends the game and
  // WakeMainLoop end the wait too.
  virtual void WaitForEvent(std::uint32_t timeoutMs) = 0;
  // Puts an event at the end of the queue; any thread (the audio side
  // reports a typing sound's end this way).  It wakes WaitForEvent.
  virtual void PostEvent(const InputEvent& event) = 0;
  // Any thread (the audio thread when a voice has ended, say): the main
  // loop's WaitForEvent returns at once, so the next frame step looks at
  // what changed.
  virtual void WakeMainLoop() = 0;
  // Whether the player has asked to end the game (Esc, the close box, a
  // signal that ends it) in events the game has not taken yet.  It takes
  // no event: the main loop still reads them and ends the game.  The
  // thread that runs the game calls it while it waits on a slow file, to
  // give the file up; it is cheap enough to be called on every read.
  virtual bool QuitPending() = 0;

  // --- dialogs ----------------------------------------------------------
  // A modal box.  Caption and text are CP932.
  virtual MessageAnswer ShowMessageBox(std::string_view caption, std::string_view text,
                                       MessageButtons buttons) = 0;
  // The system beep: a short tone mixed into the sound output.
  virtual void Beep() = 0;

  // --- time ---------------------------------------------------------------
  // The game's clock: milliseconds since some start; wraps at 32 bits.  It
  // runs with the system's clock unless the player's layer changes its
  // pace: it stands still while the player reads the text history or the
  // player menu, and runs faster while the player skips.  Sound and trace
  // stamps keep the system's time.
  std::uint32_t Ticks() {
    return clockBase_ + (RawTicks() - rawBase_) * static_cast<std::uint32_t>(clockRate_);
  }
  // 0 holds the game's clock, 1 runs it in real time, N runs it N times
  // as fast, from now on.
  void SetClockRate(int rate) {
    const std::uint32_t now = Ticks();
    rawBase_ = RawTicks();
    clockBase_ = now;
    clockRate_ = rate;
  }
  int ClockRate() const { return clockRate_; }
  virtual void Sleep(std::uint32_t ms) = 0;
  // Seconds since the epoch, for the random seed.
  virtual std::int64_t WallClockSeconds() = 0;
  // Milliseconds since the run started, without wrapping (trace stamps).
  virtual std::int64_t ElapsedMs() = 0;

  // --- display -------------------------------------------------------------
  // Opens the game window (windowed: a framed window with the caption;
  // otherwise desktop full screen).  False when it cannot.
  virtual bool OpenDisplay(bool windowed, std::string_view captionCp932) = 0;
  virtual void CloseDisplay() = 0;
  // Bits per pixel of the desktop, checked at start-up in window mode.
  virtual int DesktopDepth() = 0;
  // Shows one frame.  `changed` names the rectangles in which it differs
  // from the frame presented before (they are clipped to the screen);
  // empty: the whole frame may differ.  The frame is read only during the
  // call.
  virtual void Present(const ScreenFrame& frame, std::span<const ScreenRect> changed) = 0;
  void Present(const ScreenFrame& frame) { Present(frame, {}); }
  // A frame given as rows of R, G, B bytes.
  void Present(const std::uint8_t* rgb) { Present(ScreenFrame{rgb, kScreenWidth * 3, FramePixels::Rgb24}, {}); }
  // The system cursor over the game window.
  virtual void ShowCursor(bool visible) = 0;
  // Typed text, and the input method that composes it, is taken only while
  // the text-input box is open: at other times an input method would
  // swallow the keys the game reads.  The area is the box's field in
  // game-screen pixels, where the input method places its candidates.
  virtual void StartTextInput(int x, int y, int width, int height) = 0;
  virtual void StopTextInput() = 0;
  // The pointer's position in game-screen pixels and whether it lies over
  // the window, frame and caption included.
  virtual bool PointerOverWindow() = 0;

  // --- sound ---------------------------------------------------------------
  // The mixer every sound plays into (platform/mixer.h), or null when the
  // system has no sound output; then nothing can be played, as on a
  // machine without a sound card.
  virtual std::shared_ptr<Mixer> Audio() = 0;

  // Whether this is a headless run (deterministic, scripted).
  virtual bool IsHeadless() const = 0;

  // --- the player's layer ---------------------------------------------------
  // Shows the last presented frame again, with the screen overlay as it is
  // now (platform/overlay.h): the player's layer changed, the game did not.
  virtual void PresentOverlayChange() = 0;
  // The player's display settings: full screen or a window, and how the
  // picture is scaled to the window (sharp: nearest pixels, in whole
  // multiples where they fit; smooth: linear).
  virtual bool FullScreen() = 0;
  virtual void SetFullScreen(bool on) = 0;
  virtual void SetSmoothScaling(bool smooth) = 0;

 protected:
  // The system's milliseconds, from which the game's clock runs.
  virtual std::uint32_t RawTicks() = 0;

 private:
  std::uint32_t clockBase_ = 0;
  std::uint32_t rawBase_ = 0;
  int clockRate_ = 1;
};

// The platform of this run; set once by the entry point.
Platform& GetPlatform();
void SetPlatform(std::unique_ptr<Platform> platform);
// QuitPending of this run's platform; false when there is none.
bool QuitPendingNow();

// The window platform; desktopDepth is the colour depth its desktop
// reports (16 unless a test asks for another).
std::unique_ptr<Platform> CreateSdlPlatform(int desktopDepth);

// When the window's display goes away under the game (its X server ended,
// the session was closed), nothing can be drawn or even released any
// more: the handler ends the game without the display (the display's own
// calls do nothing from then on), and the program ends at once with this
// exit code.
inline constexpr int kDisplayLostExitCode = 1;
void SetDisplayLostHandler(std::function<void()> handler);

}  // namespace kb
