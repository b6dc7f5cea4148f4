#include "platform/desktop_box.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace kb {
namespace {

// The box and its texts, owned by the thread that shows it (which may
// outlive the call when the box is abandoned).
struct BoxJob {
  std::string title, message;
  std::vector<std::string> labels;
  std::vector<SDL_MessageBoxButtonData> buttons;
  SDL_MessageBoxData data{};
  int pressed = -1;
  int rc = -1;
  int done[2] = {-1, -1};

  ~BoxJob() {
    for (int fd : done)
      if (fd >= 0) close(fd);
  }
};

// The processes this program started and that still run.
std::vector<pid_t> Children() {
  std::vector<pid_t> pids;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return pids;
  while (dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/children");
    for (pid_t pid; in >> pid;) pids.push_back(pid);
  }
  closedir(tasks);
  std::sort(pids.begin(), pids.end());
  return pids;
}

bool Finished(const BoxJob& job, int timeoutMs) {
  pollfd p{job.done[0], POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

DesktopBoxResult ShowDesktopBox(const SDL_MessageBoxData& box, int& pressed) {
  if (TerminationRequested()) return DesktopBoxResult::Abandoned;
  auto job = std::make_shared<BoxJob>();
  if (pipe2(job->done, O_CLOEXEC) != 0) return DesktopBoxResult::Unavailable;
  job->title = box.title ? box.title : "";
  job->message = box.message ? box.message : "";
  for (int i = 0; i < box.numbuttons; ++i) job->labels.emplace_back(box.buttons[i].text);
  for (int i = 0; i < box.numbuttons; ++i) {
    SDL_MessageBoxButtonData b = box.buttons[i];
    b.text = job->labels[static_cast<std::size_t>(i)].c_str();
    job->buttons.push_back(b);
  }
  job->data = box;
  job->data.title = job->title.c_str();
  job->data.message = job->message.c_str();
  job->data.buttons = job->buttons.data();
  const std::vector<pid_t> before = Children();

  std::thread shower([job] {
    job->rc = SDL_ShowMessageBox(&job->data, &job->pressed);
    const char one = 1;
    [[maybe_unused]] const ssize_t n = write(job->done[1], &one, 1);
  });
  while (!Finished(*job, 50)) {
    if (!TerminationRequested()) continue;
    // The helpers the box started go, and with them the dialog; the box
    // then returns on its thread.
    for (pid_t pid : Children())
      if (!std::binary_search(before.begin(), before.end(), pid)) kill(pid, SIGKILL);
    if (Finished(*job, 1000))
      shower.join();
    else
      shower.detach();  // a dialog of this process's own goes when it ends
    return DesktopBoxResult::Abandoned;
  }
  shower.join();
  if (job->rc != 0) return DesktopBoxResult::Unavailable;
  pressed = job->pressed;
  return DesktopBoxResult::Answered;
}

}  // namespace kb
