/*
 * Plays a movie file over the whole screen for the scenario command. HandleMovie builds the path
 * from the stored movie folder, the name on the next line and the packed-mode extension, and
 * checks that it exists. StartMovie then makes a CDShow, opens it in the back surface's pixel
 * layout and starts it. While frameState.moviePlaying is set, MovieFrameStep draws the frame due
 * now onto the back surface, and at the end it stops, closes and destroys the movie. The one movie
 * lives in currentMovie, and ReleaseMovie drops it at once.
 */
#include "media/movie.h"

#include <new>
#include <string>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/call_stack.h"
#include "core/error_reporter.h"
#include "core/game_path.h"
#include "core/packed_mode.h"
#include "core/scenario_store.h"
#include "core/wait_state.h"
#include "display/compose.h"
#include "display/surface_set.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace kb {

namespace {

// The movie now playing, or none.
std::unique_ptr<CDShow> currentMovie;

void ShowFatalError(std::string_view text) {
  GetPlatform().ShowMessageBox("FATAL ERROR", text, MessageButtons::Ok);
}

// The text each set-up step shows when it fails.
std::string_view SetupFailureText(MovieSetupStep step) {
  // Done has no text, so it falls through to the empty view at the end.
  switch (step) {
    case MovieSetupStep::Done: break;
    case MovieSetupStep::CreateStream: return "IAMMultimediaインターフェイスを取得できませんでした！"_sj;
    case MovieSetupStep::PrepareReading: return "ストリームを読み取り用にセットアップできませんでした！"_sj;
    case MovieSetupStep::AddVideo: return "プライマリビデオストリームを追加できませんでした！"_sj;
    case MovieSetupStep::AddSound: return "デフォルトサウンドレンダラを追加できませんでした！"_sj;
    case MovieSetupStep::OpenFile: return "ファイルを開けませんでした！"_sj;
    case MovieSetupStep::GetVideo: return "プライマリビデオストリームインターフェイスを取得できませんでした！"_sj;
    case MovieSetupStep::OpenVideoDecoder:
      return "DirectDrawメディアストリームインターフェイスを取得できませんでした！"_sj;
    case MovieSetupStep::CreateSample: return "ストリームサンプルを作成できませんでした！"_sj;
    case MovieSetupStep::GetSampleSurface:
      return "ストリームサンプルからIDirectDrawSurfaceインターフェイスを取得できませんでした！"_sj;
    case MovieSetupStep::AttachTarget: return "IDirectDrawSurface4インターフェイスを取得できませんでした！"_sj;
  }
  return {};
}

// Three bytes per pixel means 24-bit. Otherwise the green mask decides, and any two-byte layout
// whose green mask differs from the 555 one is taken as 565.
MoviePixels PixelsOf(const PixelLayout& layout) {
  if (layout.bytesPerPixel == 3) return MoviePixels::Rgb888;
  return layout.gMask == kLayout555.gMask ? MoviePixels::Rgb555 : MoviePixels::Rgb565;
}

void StartMovie(const std::string& path) {
  // 1. The movie object.
  std::unique_ptr<CDShow> movie;
  // Only a failed allocation is caught here. After its box nothing is kept and the playing flag
  // stays as it was.
  try {
    movie = std::make_unique<CDShow>();
  } catch (const std::bad_alloc&) {
    ShowFatalError(
        "CDShowオブジェクトの作成中にメモリ不足になりました！\nシステムを再起動してやり直してください。"_sj);
    return;
  }
  // 2. Its set-up; a failure has shown its box, and the scenario goes on.
  if (!movie->Open(path, surfaceSet.back.layout)) return;
  // 3. Playing.
  movie->Start();
  // The movie is kept and the flag set only after Open and Start succeed, so a failed set-up
  // leaves the frame step untouched.
  currentMovie = std::move(movie);
  frameState.moviePlaying = 1;
  Trace("movie", {TraceField::Utf8("op", "start"), TraceField::Text("file", path)});
}

}  // namespace

int CDShow::Open(std::string_view path, const PixelLayout& layout) {
  const MovieSetupStep failed = stream.Open(path, PixelsOf(layout));
  if (failed != MovieSetupStep::Done) {
    ShowFatalError(SetupFailureText(failed));
    return 0;
  }
  // The sample surface is made only once the decoder has opened. ready is set last, so the other
  // methods refuse an object whose set-up failed.
  sampleSurface.Create(kScreenWidth, kScreenHeight, layout);
  sampleRect = Rect{0, 0, kScreenWidth, kScreenHeight};
  ready = 1;
  return 1;
}

int CDShow::Start() {
  if (!ready) return 0;
  stream.Start();
  framesShown = 0;
  playing = 1;
  return 1;
}

int CDShow::Update(Surface& dest, const Rect& rect, bool* changed) {
  *changed = false;
  if (!ready) return 0;
  // The decoder writes the frame due now straight into the sample surface's pixels, row by row at
  // its pitch.
  switch (stream.Update(sampleSurface.pixels.data(), sampleSurface.pitch)) {
    case MovieDecoder::FrameResult::NewFrame:
      ++framesShown;
      *changed = true;
      break;
    case MovieDecoder::FrameResult::Ended: playing = 0; break;
    case MovieDecoder::FrameResult::Same: break;
  }
  // The frame fills the whole destination; only a new one needs copying,
  // as nothing else draws on the screen while a movie plays.
  if (*changed) CopyRect(dest, rect.x, rect.y, sampleSurface, sampleRect, false);
  return 1;
}

int CDShow::Stop() {
  if (!ready) return 0;
  stream.Stop();
  playing = 0;
  return 1;
}

int CDShow::Close() {
  if (!ready) return 0;
  Release();
  return 1;
}

void CDShow::Release() {
  ready = 0;
  playing = 0;
  stream.Close();
  sampleSurface.Release();
}

void HandleMovie() {
  // A line containing this text sets the movie folder from the next line instead of playing
  // anything.
  if (SjisContains(CurrentLine(), "のパス"_sj)) {
    mediaPaths.movie.Set(NextLine());
    return;
  }
  const std::string_view name = NextLine();
  const std::string path =
      std::string(mediaPaths.movie.view()) + std::string(name) + std::string(packedMode.movieExt.view());
  // Any other probe result is reported with the bare name, and no movie starts.
  if (ProbePath(path) != 2) {
    ReportError("ムービーのファイル名が違います"_sj, name);
    return;
  }
  StartMovie(path);
}

bool MoviePlaying() { return frameState.moviePlaying != 0; }

void MovieFrameStep() {
  if (!currentMovie) {
    frameState.moviePlaying = 0;
    return;
  }
  CDShow& movie = *currentMovie;
  bool changed = false;
  movie.Update(surfaceSet.back, Rect{0, 0, kScreenWidth, kScreenHeight}, &changed);
  if (changed) MarkScreenChanged();
  const bool ended = !movie.Playing();
  if (ended) {
    // The count is read before Close, while the object still holds it.
    const int frames = movie.FramesShown();
    movie.Stop();
    movie.Close();
    currentMovie.reset();
    frameState.moviePlaying = 0;
    Trace("movie", {TraceField::Utf8("op", "end"), TraceField("frames", frames)});
  }
  // The screen is presented once more at the end, so the last frame stays shown.
  if (changed || ended) PresentScreen();
}

// With no movie the answer is 0.
std::uint32_t MovieIdleTimeout() { return currentMovie ? currentMovie->MsUntilNextFrame() : 0; }

void ReleaseMovie() {
  currentMovie.reset();
  frameState.moviePlaying = 0;
}

}  // namespace kb
