#include "platform/speech.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace kb {
namespace {

// The few calls of the client library (libspeechd), declared here: the
// library is opened at run time and its header is not needed to build.
// Values as the library defines them.
constexpr int kModeSingle = 0;  // SPD_MODE_SINGLE
constexpr int kPriorityText = 3;  // SPD_TEXT: cut off by the next text
using OpenFn = void* (*)(const char* client, const char* connection, const char* user, int mode);
using SayFn = int (*)(void* connection, int priority, const char* text);
using LanguageFn = int (*)(void* connection, const char* language);
using CancelFn = int (*)(void* connection);
using CloseFn = void (*)(void* connection);

struct Request {
  bool cancel = false;
  std::string text, language;
};

// Lives for the whole run and is never destroyed: a worker stuck in the
// library (a service that never answers) is left behind at the end
// rather than waited for.
class SpeechService {
 public:
  bool Enqueue(Request request) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (failed_) return false;
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    // Only the newest text matters: what waits is replaced.
    queue_.clear();
    queue_.push_back(std::move(request));
    changed_.notify_all();
    return true;
  }

  void End() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!worker_.joinable()) return;
      // What is queued is handed over first, a few seconds at most.
      const bool done =
          changed_.wait_for(lock, std::chrono::seconds(3), [this] { return queue_.empty() && !busy_; });
      stop_ = true;
      changed_.notify_all();
      if (!done) {
        // The service does not answer: the program ends without it.
        std::fputs("kataribedori: the speech service does not answer\n", stderr);
        failed_ = true;
        worker_.detach();
        return;
      }
    }
    worker_.join();
    if (connection_ && close_) close_(connection_);
    connection_ = nullptr;
    if (library_) dlclose(library_);
    library_ = nullptr;
  }

 private:
  bool Connect() {
    library_ = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
      std::fputs("kataribedori: self-voicing needs speech-dispatcher (libspeechd2); it stays silent\n", stderr);
      return false;
    }
    auto open = reinterpret_cast<OpenFn>(dlsym(library_, "spd_open"));
    say_ = reinterpret_cast<SayFn>(dlsym(library_, "spd_say"));
    language_ = reinterpret_cast<LanguageFn>(dlsym(library_, "spd_set_language"));
    cancel_ = reinterpret_cast<CancelFn>(dlsym(library_, "spd_cancel"));
    close_ = reinterpret_cast<CloseFn>(dlsym(library_, "spd_close"));
    if (open && say_ && language_ && cancel_ && close_) connection_ = open("kataribedori", "game", nullptr, kModeSingle);
    if (!connection_) {
      std::fputs("kataribedori: the speech service cannot be reached; self-voicing stays silent\n", stderr);
      return false;
    }
    return true;
  }

  void Run() {
    bool connected = false;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      Request request = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      if (!connected && !(connected = Connect())) {
        lock.lock();
        failed_ = true;
        queue_.clear();
        busy_ = false;
        changed_.notify_all();
        return;
      }
      if (request.cancel) {
        cancel_(connection_);
      } else {
        language_(connection_, request.language.c_str());
        say_(connection_, kPriorityText, request.text.c_str());
      }
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Request> queue_;
  std::thread worker_;
  bool stop_ = false, busy_ = false, failed_ = false;
  void* library_ = nullptr;
  void* connection_ = nullptr;
  SayFn say_ = nullptr;
  LanguageFn language_ = nullptr;
  CancelFn cancel_ = nullptr;
  CloseFn close_ = nullptr;
};

SpeechService& Service() {
  static SpeechService* service = new SpeechService;
  return *service;
}

}  // namespace

bool Speak(const std::string& utf8, const std::string& language) {
  return Service().Enqueue(Request{false, utf8, language});
}

void StopSpeaking() { Service().Enqueue(Request{true, {}, {}}); }

void EndSpeech() { Service().End(); }

}  // namespace kb
