/*
 * Keeps the game's own fonts in the shared fontFolder table: RegisterGameFonts empties it, lists
 * "merofont", stores the accepted file names in listing order, then resolves each name to a host
 * path and adds it to the text renderer. RemoveGameFonts walks the same stored names, resolves
 * them again and removes each. The count is written only after the listing pass ends, and
 * registered only after the add pass, so an abandoned listing leaves both at zero and nothing
 * added.
 */
#include "shell/font_folder.h"

#include <optional>
#include <string>

#include "base/format.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/game_config.h"
#include "core/game_path.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text_renderer.h"
#include "platform/trace.h"

namespace kb {

FontFolder fontFolder;

namespace {

constexpr std::string_view kFolder = "merofont";

void Box(std::string_view text) {
  GetPlatform().ShowMessageBox(gameConfig.caption.view(), text, MessageButtons::Ok);
}

// Lowers only ASCII A to Z in the name's tail, so the suffix must already be lower case;
// "FONT.TTF" matches ".ttf".
bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string GamePathOf(std::string_view name) {
  std::string path(kFolder);
  path += '\\';
  path += name;
  return path;
}

void TraceFont(std::string_view op, std::string_view name) {
  Trace("font", {TraceField::Utf8("op", op), TraceField::Text("file", name)});
}

}  // namespace

// The size rule rejects a name that is only the suffix, such as ".ttf".
bool IsFontFileName(std::string_view name) {
  return name.size() > 4 && (EndsWithIgnoringCase(name, ".ttf") || EndsWithIgnoringCase(name, ".ttc") ||
                             EndsWithIgnoringCase(name, ".fon"));
}

void RegisterGameFonts() {
  // Emptying the table first means a second call never keeps names from the first.
  fontFolder = FontFolder{};
  if (ProbePath(kFolder) != 1) return;
  const std::optional<std::vector<FolderEntry>> entries = ListGameFolder(kFolder);
  if (!entries) return;

  // The listing is sorted by name and holds neither "." nor "..": its first
  // entry is the first file or folder of that order.
  int accepted = 0;
  bool first = true;
  for (const FolderEntry& entry : *entries) {
    // The test comes before the entry is examined: with 21 names accepted, any further entry, even
    // a folder, abandons the run before count is set.
    if (!first && accepted >= kMaxGameFonts) {
      Box("●フォントフォルダでのミス\n\nフォントファイルが２０を超えました\n安全のためフォントの登録を中止します"_sj);
      return;
    }
    // A folder or a rejected file gives a message but takes no slot.
    if (entry.isFolder) {
      Box(Format(
          first ? "●フォントフォルダでのミス\n\n「merofont」内にはフォルダを作らないで下さい\n「%s」"_sj
                : "●フォントフォルダでのミス\n\n「merofont」内にはフォルダを作らないでください\n「%s」"_sj,
          {std::string_view(entry.name)}));
    } else if (IsFontFileName(entry.name) && entry.name.size() <= FixedText<kFontFileNameBytes>::kCapacity) {
      fontFolder.names[static_cast<std::size_t>(accepted++)].Set(entry.name);
    } else {
      Box(Format("●フォントファイルでのミス\n\n「%s」は\nフォントファイルではありません"_sj,
                 {std::string_view(entry.name)}));
    }
    first = false;
  }

  fontFolder.count = accepted;
  // With no font accepted, registered stays 0, so RemoveGameFonts has nothing to undo.
  if (accepted == 0) return;
  for (int i = 0; i < accepted; ++i) {
    const std::string_view name = fontFolder.names[static_cast<std::size_t>(i)].view();
    const std::optional<std::string> host = ResolveGamePath(GamePathOf(name), true);
    if (host && AddFontFile(*host))
      TraceFont("add", name);
    else
      Box(Format("%s のフォント組み込みに失敗しました"_sj, {name}));
  }
  // Set even when some adds failed; the removal then simply fails for those names.
  fontFolder.registered = 1;
}

void RemoveGameFonts() {
  // Also bounded by the table size, whatever count holds.
  for (int i = 0; i < fontFolder.count && i < kFontFolderEntries; ++i) {
    const std::string_view name = fontFolder.names[static_cast<std::size_t>(i)].view();
    // The name resolves to the same host path it was added under, also
    // when the file has gone since.
    const std::optional<std::string> host = ResolveGamePath(GamePathOf(name), false);
    if (host && RemoveFontFile(*host)) TraceFont("remove", name);
  }
  fontFolder.registered = 0;
}

}  // namespace kb
