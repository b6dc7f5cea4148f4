#pragma once
// A counting semaphore with a maximum count, as the kernel's: a release
// beyond the maximum is refused and leaves the count as it was.  It can
// also say how many threads wait on it, so a test can see that a writer is
// blocked without timing anything.
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kb {

class CountingSemaphore {
 public:
  CountingSemaphore(int initial, int maximum) : count_(initial), maximum_(maximum) {}
  CountingSemaphore(const CountingSemaphore&) = delete;
  CountingSemaphore& operator=(const CountingSemaphore&) = delete;

  // Waits without limit until the count is above 0, then takes one.
  void Acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiters_;
    available_.wait(lock, [this] { return count_ > 0; });
    --waiters_;
    --count_;
  }

  // As Acquire; when it has to wait it calls park() first, and the
  // release that frees it calls unpark(), both under the semaphore's lock,
  // so no one sees the waiter parked while a count is there for it.
  template <typename Park, typename Unpark>
  void AcquireParked(Park park, Unpark unpark) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (count_ > 0) {
      --count_;
      return;
    }
    park();
    unpark_ = unpark;
    ++waiters_;
    available_.wait(lock, [this] { return count_ > 0; });
    --waiters_;
    --count_;
    if (unpark_) {  // freed by something other than Release: unpark here
      unpark_();
      unpark_ = nullptr;
    }
  }

  // Waits until the count is at least `count` or stop() answers true,
  // parked as AcquireParked is; answers whether the count was reached.
  // Wake() makes the waiter look at stop() again.
  template <typename Park, typename Unpark, typename StopWaiting>
  bool WaitForCount(int count, Park park, Unpark unpark, StopWaiting stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (count_ >= count || stop()) return count_ >= count;
    park();
    unpark_ = unpark;
    awaited_ = count;
    available_.wait(lock, [&] { return count_ >= count || stop(); });
    awaited_ = 1;
    if (unpark_) {
      unpark_();
      unpark_ = nullptr;
    }
    return count_ >= count;
  }

  void Wake() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (unpark_) {
        unpark_();
        unpark_ = nullptr;
      }
    }
    available_.notify_all();
  }

  // Gives one back; false (and no change) when the count is at its maximum.
  bool Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (count_ >= maximum_) return false;
      ++count_;
      if (unpark_ && count_ >= awaited_) {
        unpark_();
        unpark_ = nullptr;
      }
    }
    available_.notify_all();
    return true;
  }

  int Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

  // Threads blocked in Acquire.
  int Waiters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiters_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable available_;
  int count_;
  int maximum_;
  int waiters_ = 0;
  std::function<void()> unpark_;  // set while a parked waiter waits
  int awaited_ = 1;               // the count the parked waiter waits for
};

}  // namespace kb
