#pragma once
// The text history: the last pages of text the game wrote into its
// dialogue box or onto the screen, each with its text in the game's font,
// size and colours at its place on the page, so a page reads as it did.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

inline constexpr std::size_t kHistoryPages = 200;

struct HistoryRun {
  int x = 0, y = 0;  // on the page
  std::string text;  // CP932
  std::string face;  // CP932
  int size = 18;
  int r = 247, g = 247, b = 247;
};

struct HistoryPage {
  bool screenText = false;  // screen text (the whole screen), else the dialogue box
  int originX = 0, originY = 0, width = 0, height = 0;  // where the page lay on the screen
  std::vector<HistoryRun> runs;

  // Characters on the page (a double-byte character counts once).
  int Characters() const;
  // The page's text, its runs in order, rows joined by a line end.
  std::string Text() const;
};

class TextHistory {
 public:
  void NewPage(const HistoryPage& frame);
  // Text on the newest page (a page is begun when there is none).
  void AddRun(const HistoryRun& run);
  void Clear() { pages_.clear(); }

  std::size_t Size() const { return pages_.size(); }
  bool Empty() const { return pages_.empty(); }
  // Page n counted back from the newest (0).
  const HistoryPage& Back(std::size_t n) const { return pages_[pages_.size() - 1 - n]; }
  // The newest page, or null.
  const HistoryPage* Newest() const { return pages_.empty() ? nullptr : &pages_.back(); }

 private:
  std::deque<HistoryPage> pages_;
};

// Draws page n back from the newest over a 640x480 R, G, B frame: the game
// darkened, the page's text as it was, the page number and how to leave.
void DrawHistoryPage(std::uint8_t* rgb, const TextHistory& history, std::size_t back);

// Darkens a 640x480 R, G, B frame to a quarter of its brightness.
void DarkenFrame(std::uint8_t* rgb);
// Text (CP932) in the player's own font over an R, G, B frame.
void DrawPlayerText(std::uint8_t* rgb, int x, int y, std::string_view cp932, int r, int g, int b);
// Fills a rectangle of an R, G, B frame, clipped to it.
void FillFrameRect(std::uint8_t* rgb, int x, int y, int w, int h, int r, int g, int b);

}  // namespace kb
