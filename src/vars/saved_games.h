#pragma once
// Saved games: "＃セーブ" writes the variables, the sub-scenario path and the
// current line to a text file; "＃ロード" reads them back.
//
// The file, one item a line, CR LF at each line's end on disk:
//   "－－－－－－－－－－－－カタリベドリ変数データ", n, then n pairs (name,
//   value) of numeric slots in slot order; "…文字変数データ", h, h pairs of
//   string slots; "－－－－－－別シナリオ履歴", the call depth d, d + 1 pairs
//   (file name, line kept with the level); "－－－－－今の行数", the program
//   counter; "…カタリベドリデータ終了".
// With scrambled saves the file on disk is the byte-key scrambled form.
//
// A save never destroys the previous one: the whole file is written under a
// private name, flushed to disk and renamed over the name.  A damaged file
// is refused (counts, depths and line numbers must be decimal numbers
// inside the tables) before anything changes.
#include <cstddef>

namespace kb {

// What a file may hold: 23190 lines of at most 209 bytes.
inline constexpr int kSaveFileLines = 23190;
inline constexpr int kSaveLineBytes = 209;
// The largest stored file that can hold that much (CR LF line ends); a
// larger one is refused unread.
inline constexpr std::size_t kMaxSaveFileBytes =
    static_cast<std::size_t>(kSaveFileLines) * (kSaveLineBytes + 2);

void HandleSave();  // "＃セーブ"
void HandleLoad();  // "＃ロード"

}  // namespace kb
