#include "media/media_control.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/game_config.h"
#include "platform/clip_voice.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sound_files.h"
#include "platform/trace.h"

namespace kb {
namespace {

enum class DeviceType { Wave, Sequencer, Mpeg, Cd };

struct Device {
  bool open = false;
  DeviceType type = DeviceType::Wave;
  std::string alias;
  std::string file;  // game path of what it plays
  std::shared_ptr<Voice> voice;
  std::shared_ptr<ClipVoice> clip;        // a wave
  std::shared_ptr<MusicVoice> music;      // MIDI, MPEG, a CD track
  std::shared_ptr<WaveData> wave;         // the loaded wave, played by "play"
  // A CD: its folder and each track's file are looked for once while it
  // is open, not at every play.
  bool discFound = false;
  std::array<std::optional<std::string>, 100> trackFiles;  // by track; "" none
  int highestTrack = -1;                                    // -1: not looked for yet
};

// One device a kind at a time is all the sound commands use; a few more
// slots keep a stray alias from displacing them.
constexpr std::size_t kDeviceSlots = 8;
std::array<Device, kDeviceSlots> devices;
// The last status answer the trace recorded, by alias as written.
std::map<std::string, std::string> tracedStatus;

constexpr int kFirstTrack = 1;
constexpr int kLastTrack = 99;
constexpr std::string_view kTrackExtensions[] = {".ogg", ".flac", ".wav", ".mp3"};

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

Device* Find(std::string_view alias) {
  for (Device& d : devices)
    if (d.open && SameWord(d.alias, alias)) return &d;
  return nullptr;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The words of a command, blank-separated.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

bool ParseNumber(std::string_view word, int& value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size();
}

void Silence(Device& d) {
  if (d.voice) {
    if (std::shared_ptr<Mixer> mixer = GetPlatform().Audio()) mixer->Remove(d.voice.get());
  }
  if (d.clip) d.clip->Stop();
  if (d.music) d.music->Stop();
  d.voice.reset();
  d.clip.reset();
  d.music.reset();
}

bool Playing(const Device& d) {
  if (d.clip) return d.clip->Playing();
  if (d.music) return !d.music->Ended();
  return false;
}

// A path the game folder's own name starts with is taken inside it.
std::string GamePathOf(std::string_view path) {
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  const std::string_view folder = gameConfig.gameFolder.view();
  if (!folder.empty() && path.size() > folder.size() && StartsWith(path, folder) &&
      (path[folder.size()] == '\\' || path[folder.size()] == '/'))
    path.remove_prefix(folder.size() + 1);
  return std::string(path);
}

std::string TrackFile(Device& d, int track) {
  if (track < kFirstTrack || track > kLastTrack) return "";
  std::optional<std::string>& known = d.trackFiles[static_cast<std::size_t>(track)];
  if (known) return *known;
  known.emplace();
  const std::string base = std::string("cdaudio\\track") + static_cast<char>('0' + track / 10) +
                           static_cast<char>('0' + track % 10);
  for (std::string_view ext : kTrackExtensions) {
    const std::string name = base + std::string(ext);
    if (ProbeGamePath(name) == PathKind::File) {
      *known = name;
      break;
    }
  }
  return *known;
}

// The highest track on the disc, found once while the disc is open.  One
// listing of the folder names the candidates (a name that differs from
// "trackNN.ext" only in letter case is one, as a track's name is found);
// each is then probed as a track is, highest first, instead of probing all
// 99 numbers with every extension.
int HighestTrack(Device& d) {
  if (d.highestTrack >= 0) return d.highestTrack;
  d.highestTrack = 0;
  const std::optional<std::vector<FolderEntry>> entries = ListGameFolder("cdaudio");
  if (!entries) return 0;
  std::vector<int> candidates;
  for (const FolderEntry& entry : *entries) {
    std::string name = entry.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (entry.isFolder || name.size() < 8 || name.compare(0, 5, "track") != 0 ||
        !std::isdigit(static_cast<unsigned char>(name[5])) || !std::isdigit(static_cast<unsigned char>(name[6])))
      continue;
    const std::string_view ext = std::string_view(name).substr(7);
    if (std::find(std::begin(kTrackExtensions), std::end(kTrackExtensions), ext) == std::end(kTrackExtensions))
      continue;
    candidates.push_back((name[5] - '0') * 10 + (name[6] - '0'));
  }
  std::sort(candidates.begin(), candidates.end(), std::greater<>());
  for (int t : candidates)
    if (!TrackFile(d, t).empty()) return d.highestTrack = t;
  return 0;
}

int StartVoice(Device& d, std::shared_ptr<Voice> voice) {
  std::shared_ptr<Mixer> mixer = GetPlatform().Audio();
  if (!mixer || !voice) return kMediaBadFile;
  voice->SetKind(d.type == DeviceType::Wave ? VoiceKind::Sound : VoiceKind::Music);
  if (!mixer->Add(voice)) return kMediaBadFile;
  d.voice = std::move(voice);
  return kMediaOk;
}

int Open(std::string_view rest) {
  const std::vector<std::string_view> words = Words(rest);
  if (words.size() == 1 && SameWord(words[0], "cdaudio")) {
    if (Find("cdaudio")) return kMediaAliasInUse;
    for (Device& d : devices)
      if (!d.open) {
        d = Device{};
        d.open = true;
        d.type = DeviceType::Cd;
        d.alias = "cdaudio";
        return kMediaOk;
      }
    return kMediaUnknownDevice;
  }
  // "PATH type TYPE alias ALIAS": the path may hold blanks.
  const std::size_t typeAt = rest.rfind(" type ");
  if (typeAt == std::string_view::npos) return kMediaUnknownCommand;
  const std::vector<std::string_view> tail = Words(rest.substr(typeAt + 6));
  if (tail.size() != 3 || !SameWord(tail[1], "alias")) return kMediaUnknownCommand;
  DeviceType type;
  if (SameWord(tail[0], "waveaudio"))
    type = DeviceType::Wave;
  else if (SameWord(tail[0], "sequencer"))
    type = DeviceType::Sequencer;
  else if (SameWord(tail[0], "MPEGVideo"))
    type = DeviceType::Mpeg;
  else
    return kMediaUnknownDevice;
  if (Find(tail[2])) return kMediaAliasInUse;
  Device* slot = nullptr;
  for (Device& d : devices)
    if (!d.open) {
      slot = &d;
      break;
    }
  if (!slot) return kMediaUnknownDevice;

  Device d;
  d.type = type;
  d.alias = std::string(tail[2]);
  d.file = GamePathOf(Trim(rest.substr(0, typeAt)));
  if (ProbeGamePath(d.file) != PathKind::File) return kMediaFileNotFound;
  if (type == DeviceType::Wave) {
    std::optional<WaveData> wave = LoadWaveFile(d.file);
    if (!wave) return kMediaBadFile;
    d.wave = std::make_shared<WaveData>(std::move(*wave));
  } else {
    // The music is opened now, so a file that cannot play fails here.
    MusicError error = MusicError::None;
    d.music = type == DeviceType::Sequencer ? OpenMidiMusic(d.file, error) : OpenDecodedMusic(d.file, error);
    if (!d.music) {
      switch (error) {
        case MusicError::NotFound: return kMediaFileNotFound;
        case MusicError::NoSoundFont: return kMediaNoSoundFont;
        default: return kMediaBadFile;
      }
    }
  }
  d.open = true;
  *slot = std::move(d);
  return kMediaOk;
}

int PlayFile(Device& d, const std::vector<std::string_view>& words) {
  // "play ALIAS" or "play ALIAS from 0": from the beginning.
  if (words.size() != 2 && !(words.size() == 4 && SameWord(words[2], "from") && words[3] == "0"))
    return kMediaUnknownCommand;
  if (d.type == DeviceType::Wave) {
    Silence(d);
    d.clip = std::make_shared<ClipVoice>(d.wave->format, d.wave->pcm, false);
    return StartVoice(d, d.clip);
  }
  // Music plays once from its beginning; a second play starts it afresh.
  if (d.voice || !d.music) {
    Silence(d);
    MusicError error = MusicError::None;
    d.music = d.type == DeviceType::Sequencer ? OpenMidiMusic(d.file, error) : OpenDecodedMusic(d.file, error);
    if (!d.music) return error == MusicError::NoSoundFont ? kMediaNoSoundFont : kMediaBadFile;
  }
  return StartVoice(d, d.music);
}

int PlayTrack(Device& d, const std::vector<std::string_view>& words) {
  // "play cdaudio from N [to M]": track N up to the start of track M.
  int from = 0, to = 0;
  const bool withTo = words.size() == 6 && SameWord(words[4], "to");
  if (!(words.size() == 4 || withTo) || !SameWord(words[2], "from") || !ParseNumber(words[3], from) ||
      (withTo && !ParseNumber(words[5], to)))
    return kMediaUnknownCommand;
  if (!d.discFound) {
    if (ProbeGamePath("cdaudio") != PathKind::Folder) return kMediaNoDisc;
    d.discFound = true;
  }
  const std::string file = TrackFile(d, from);
  if (file.empty()) return kMediaOutOfRange;
  // The end of the range must lie on the disc: past the last track a
  // range is out of range, and an open-ended play is what works there.
  if (withTo && (to <= from || to > HighestTrack(d))) return kMediaOutOfRange;
  Silence(d);
  MusicError error = MusicError::None;
  d.music = OpenDecodedMusic(file, error);
  if (!d.music) return kMediaBadFile;
  d.file = file;
  return StartVoice(d, d.music);
}

int Carry(std::string_view command, std::string& reply) {
  const std::vector<std::string_view> words = Words(command);
  if (words.size() < 2) return kMediaUnknownCommand;
  const std::string_view verb = words[0];
  if (SameWord(verb, "open")) return Open(Trim(command.substr(command.find("open") + 4)));
  Device* d = Find(words[1]);
  if (!d) return kMediaUnknownDevice;
  if (SameWord(verb, "set")) return kMediaOk;
  if (SameWord(verb, "play")) return d->type == DeviceType::Cd ? PlayTrack(*d, words) : PlayFile(*d, words);
  if (SameWord(verb, "stop")) {
    Silence(*d);
    return kMediaOk;
  }
  if (SameWord(verb, "close")) {
    Silence(*d);
    *d = Device{};
    return kMediaOk;
  }
  if (SameWord(verb, "status") && words.size() == 3 && SameWord(words[2], "mode")) {
    reply = Playing(*d) ? "playing" : "stopped";
    return kMediaOk;
  }
  return kMediaUnknownCommand;
}

}  // namespace

int SendMediaCommand(std::string_view command, std::string& reply) {
  reply.clear();
  const int code = Carry(command, reply);
  // The media poll asks every idle turn; the trace records a status query
  // only when its answer differs from that of the same query before it,
  // and any other command to the device makes the next one count again.
  const std::vector<std::string_view> words = Words(command);
  if (words.size() >= 2) {
    std::string& last = tracedStatus[std::string(words[1])];
    if (SameWord(words[0], "status")) {
      std::string answer = std::to_string(code) + ' ' + reply;
      if (answer == last) return code;
      last = std::move(answer);
    } else {
      last.clear();
    }
  }
  Trace("media", {TraceField::Text("cmd", command), TraceField("code", code), TraceField::Utf8("reply", reply)});
  return code;
}

int SendMediaCommand(std::string_view command) {
  std::string reply;
  return SendMediaCommand(command, reply);
}

std::string MediaErrorText(int code) {
  switch (code) {
    case kMediaOk: return "エラーはありません。"_sj;
    case kMediaUnknownCommand: return "認識できないコマンドです。"_sj;
    case kMediaNoDisc: return "ＣＤが入っていないか、準備ができていません（ゲームのフォルダに cdaudio フォルダがありません）。"_sj;
    case kMediaUnknownDevice: return "指定されたデバイスは開かれていないか、認識できません。"_sj;
    case kMediaNoSoundFont:
      // Without the MIDI module there is no synthesiser either: the one
      // text names both, as the player cannot tell which is missing.
      return "ＭＩＤＩを鳴らすモジュール（kataribedori-midi）か、音色ファイル（General MIDI の"
             "サウンドフォント）がありません。kataribedori-midi と、fluid-soundfont-gm か "
             "timgm6mb-soundfont をインストールするか、KATARIBEDORI_SOUNDFONT で音色ファイルを"
             "指定してください。"_sj;
    case kMediaFileNotFound: return "指定されたファイルが見つかりません。"_sj;
    case kMediaOutOfRange: return "指定された値が範囲外です。"_sj;
    case kMediaAliasInUse: return "指定された別名はすでに使われています。"_sj;
    case kMediaBadFile: return "ファイルを再生できません。形式が違うか、壊れています。"_sj;
    default: return Format("不明なエラーです（%d）。"_sj, {static_cast<std::int64_t>(code)});
  }
}

bool MediaDeviceSilent(std::string_view alias) {
  const Device* d = Find(alias);
  return !d || !d->voice || !Playing(*d);
}

std::string MediaDeviceFile(std::string_view alias) {
  const Device* d = Find(alias);
  return d ? d->file : std::string();
}

void CloseAllMediaDevices() {
  for (Device& d : devices) {
    if (!d.open) continue;  // a closed slot was emptied when it closed
    Silence(d);
    d = Device{};
  }
  tracedStatus.clear();
}

}  // namespace kb
