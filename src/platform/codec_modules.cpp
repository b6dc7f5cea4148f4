// Loading the codec modules, and the program's side of the movie decoder
// and the music files, which load them on first use.
#include "platform/codec_modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/mixer.h"
#include "platform/platform.h"

// Where an installed program finds its modules, relative to its own folder.
#ifndef KB_MODULE_INSTALL_DIR
#define KB_MODULE_INSTALL_DIR "../lib/kataribedori"
#endif

namespace kb {
namespace {

// The program's functions a module calls.  Naming them here links them
// into every program that can load a module; the program exports its
// symbols, so the module finds them when it is loaded.
[[gnu::used]] std::optional<std::string> (*const kResolveGamePath)(std::string_view, bool,
                                                                    FileArea) = &ResolveGamePath;
[[gnu::used]] Platform& (*const kGetPlatform)() = &GetPlatform;
[[gnu::used]] bool (Mixer::*const kMixerAdd)(std::shared_ptr<Voice>) = &Mixer::Add;
[[gnu::used]] void (Mixer::*const kMixerRemove)(const Voice*) = &Mixer::Remove;

std::string ProgramFolder() {
  std::array<char, 4096> path{};
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return ".";
  const std::string program(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

// Whether a file lies inside the game folder (links resolved).
bool InGameFolder(const std::string& path) {
  std::error_code error;
  const std::filesystem::path game = std::filesystem::weakly_canonical(GameFolder(), error);
  if (error || GameFolder().empty()) return false;
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  if (error) return true;  // cannot tell: not trusted
  const auto [gameEnd, fileAt] = std::mismatch(game.begin(), game.end(), file.begin(), file.end());
  return gameEnd == game.end();
}

// Opens the module beside the program (a build folder) or in the install's
// module folder; null, with the reason printed, when neither loads.  A
// game folder comes from anywhere: a module inside it (the program copied
// into a game's folder, as games for Windows ship theirs) is never loaded.
void* OpenModule(const char* fileName) {
  const std::string folder = ProgramFolder();
  std::string reason = "it is neither beside the program nor in " KB_MODULE_INSTALL_DIR;
  for (const std::string& candidate : {folder + "/" + fileName, folder + "/" KB_MODULE_INSTALL_DIR "/" + fileName}) {
    if (access(candidate.c_str(), F_OK) != 0) continue;
    if (InGameFolder(candidate)) {
      reason = "a module in the game's folder is not loaded";
      continue;
    }
    if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* error = dlerror();
    reason = error ? error : candidate;
  }
  std::fprintf(stderr, "kataribedori: %s cannot be loaded: %s\n", fileName, reason.c_str());
  return nullptr;
}

// A module stays loaded until the program ends: its libraries keep
// threads and state of their own.
template <typename Table>
const Table* LoadTable(const char* fileName, const char* entryName) {
  void* module = OpenModule(fileName);
  if (!module) return nullptr;
  const auto entry = reinterpret_cast<const Table* (*)()>(dlsym(module, entryName));
  if (!entry) {
    std::fprintf(stderr, "kataribedori: %s has no %s\n", fileName, entryName);
    return nullptr;
  }
  return entry();
}

// The host path of a music file, or the reason there is none.  The
// resolved path is a real one inside the game folder: a file or a folder.
std::optional<std::string> MusicFile(std::string_view cp932Path, MusicError& error) {
  std::optional<std::string> host = ResolveGamePath(cp932Path, true);
  std::error_code ignored;
  if (!host || !std::filesystem::is_regular_file(*host, ignored)) {
    error = MusicError::NotFound;
    return std::nullopt;
  }
  return host;
}

}  // namespace

const FfmpegModule* LoadFfmpegModule() {
  static const FfmpegModule* const table =
      LoadTable<FfmpegModule>("kataribedori-ffmpeg.so", "kataribedori_ffmpeg_module");
  return table;
}

const FluidSynthModule* LoadFluidSynthModule() {
  static const FluidSynthModule* const table =
      LoadTable<FluidSynthModule>("kataribedori-fluidsynth.so", "kataribedori_fluidsynth_module");
  return table;
}

// --- the movie decoder -------------------------------------------------------

MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() = default;

MovieSetupStep MovieDecoder::Open(std::string_view cp932Path, MoviePixels pixels) {
  if (!backend_) {
    const FfmpegModule* ffmpeg = LoadFfmpegModule();
    // Without the decoder nothing can be set up: the first step fails.
    if (!ffmpeg) return MovieSetupStep::CreateStream;
    backend_ = ffmpeg->newMovie();
  }
  return backend_->Open(cp932Path, pixels);
}
bool MovieDecoder::IsOpen() const { return backend_ && backend_->IsOpen(); }
void MovieDecoder::Start() {
  if (backend_) backend_->Start();
}
MovieDecoder::FrameResult MovieDecoder::Update(std::uint8_t* pixels, int pitch) {
  return backend_ ? backend_->Update(pixels, pitch) : FrameResult::Ended;
}
std::uint32_t MovieDecoder::MsUntilNextFrame() { return backend_ ? backend_->MsUntilNextFrame() : 0; }
void MovieDecoder::Stop() {
  if (backend_) backend_->Stop();
}
void MovieDecoder::Close() {
  if (backend_) backend_->Close();
}

// --- music ---------------------------------------------------------------------

std::shared_ptr<MusicVoice> OpenDecodedMusic(std::string_view cp932Path, MusicError& error) {
  const std::optional<std::string> host = MusicFile(cp932Path, error);
  if (!host) return nullptr;
  const FfmpegModule* ffmpeg = LoadFfmpegModule();
  if (!ffmpeg) {
    error = MusicError::BadFile;
    return nullptr;
  }
  return ffmpeg->openMusic(*host, error);
}

std::shared_ptr<MusicVoice> OpenMidiMusic(std::string_view cp932Path, MusicError& error) {
  const std::optional<std::string> host = MusicFile(cp932Path, error);
  if (!host) return nullptr;
  // The synthesiser reads the file whole: one of megabytes is no tune.
  std::error_code ignored;
  if (std::filesystem::file_size(*host, ignored) > kMaxMidiFileBytes) {
    error = MusicError::BadFile;
    return nullptr;
  }
  const FluidSynthModule* fluidSynth = LoadFluidSynthModule();
  // Without the synthesiser MIDI cannot sound, as without a sound font.
  if (!fluidSynth) {
    error = MusicError::NoSoundFont;
    return nullptr;
  }
  return fluidSynth->openMidi(*host, error);
}

std::string FindSoundFont() {
  const FluidSynthModule* fluidSynth = LoadFluidSynthModule();
  return fluidSynth ? fluidSynth->findSoundFont() : "";
}

}  // namespace kb
