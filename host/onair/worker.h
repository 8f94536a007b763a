// A service's own thread and the work the program's thread hands it: the
// one way the on-air services (feed, log, MQTT) take work off the program.
//
//   Worker<Pending> w;                      // Pending: what waits, bounded
//   w.Start([](WorkerSide<Pending>& side) { // the thread
//     for (;;) {
//       Taken t = side.Take([](Pending& p, bool closing) { ... });
//       ...                                 // slow work, outside the lock
//       if (nothing was taken and side.Closing()) return;
//       side.Wait(timeout);                 // until a Hand, the end, or timeout
//     }
//   });
//   w.Hand([&](Pending& p) { p.lines.push_back(line); });  // program's thread
//   w.Close(deadline);                      // at the end, bounded
//
// The shared record is reached only under the worker's lock, through Hand,
// With and Take. Hand wakes the thread at most once until it next takes, so
// a burst of changes costs one wake. The thread sleeps in Wait, or polls
// WakeFd() beside descriptors of its own and calls TakeWake() when it is
// readable. Keep the lock short on both sides: the program's thread never
// waits for the service's work, only for the lock.
//
// Close (or AskToClose, then WaitClosed) asks the thread to finish what it
// was handed and waits for it until a deadline. A thread still inside a
// system call then (a frozen disk, a connect that hangs) is let go: the
// shared record and whatever the body owns stay alive until it returns, so
// the body must own everything it touches (capture by value, not by
// reference to the caller's record).
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace host::onair {

using WorkerClock = std::chrono::steady_clock;

// The longest the end waits for a service, whatever its disk or peer does.
inline constexpr auto kServiceEndWait = std::chrono::seconds(2);

// An eventfd, made nonblocking; -1 when the system has none to give.
int MakeWakeFd();
// Counts one more wake on fd.
void PostWake(int fd);
// Takes every wake counted on fd.
void TakeWakes(int fd);
// Sleeps until fd has a wake or the timeout (none: no timeout) passes.
void SleepOn(int fd, std::optional<WorkerClock::duration> timeout);
void CloseWakeFd(int fd);
// Names the calling thread, as the system's thread lists show it.
void NameThread(const char* name);

template <typename Shared>
struct WorkerCore {
  std::mutex mutex;
  std::condition_variable changed;  // the thread went idle, or ended
  Shared shared{};
  bool closing = false;    // the end was asked
  bool signalled = false;  // a wake was posted since the thread last took
  bool busy = false;       // the thread works on what it took
  bool done = false;       // the thread has returned
  int wakeFd = MakeWakeFd();
  WorkerCore() = default;
  WorkerCore(const WorkerCore&) = delete;
  WorkerCore& operator=(const WorkerCore&) = delete;
  ~WorkerCore() { CloseWakeFd(wakeFd); }
};

// What the worker's thread sees.
template <typename Shared>
class WorkerSide {
 public:
  explicit WorkerSide(std::shared_ptr<WorkerCore<Shared>> core) : core_(std::move(core)) {}
  // f(shared, closing) under the lock; its result is returned. A Hand after
  // this wakes the next Wait.
  template <typename F>
  decltype(auto) Take(F&& f) {
    std::lock_guard lock(core_->mutex);
    core_->signalled = false;
    core_->busy = true;
    return std::forward<F>(f)(core_->shared, core_->closing);
  }
  // f(shared) under the lock, without taking the pending wake.
  template <typename F>
  decltype(auto) With(F&& f) {
    std::lock_guard lock(core_->mutex);
    return std::forward<F>(f)(core_->shared);
  }
  bool Closing() {
    std::lock_guard lock(core_->mutex);
    return core_->closing;
  }
  // Sleeps until a Hand, the end or the timeout; marks the thread idle
  // first (Settle returns once nothing is pending).
  void Wait(std::optional<WorkerClock::duration> timeout = std::nullopt) {
    Idle();
    SleepOn(core_->wakeFd, timeout);
    TakeWakes(core_->wakeFd);
  }
  // For a thread that polls: readable on a Hand or the end.
  int WakeFd() const { return core_->wakeFd; }
  // After WakeFd() was readable (or before a poll), like Wait's end.
  void TakeWake() { TakeWakes(core_->wakeFd); }
  // The thread is about to sleep with nothing taken in hand.
  void Idle() {
    {
      std::lock_guard lock(core_->mutex);
      core_->busy = false;
    }
    core_->changed.notify_all();
  }

 private:
  std::shared_ptr<WorkerCore<Shared>> core_;
};

// The program's side.
template <typename Shared>
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    if (thread_.joinable()) Close(WorkerClock::now() + kServiceEndWait);
  }

  // Runs body(WorkerSide&) on a thread of its own.
  template <typename Body>
  void Start(Body body) {
    core_ = std::make_shared<WorkerCore<Shared>>();
    thread_ = std::thread([core = core_, body = std::move(body)]() mutable {
      WorkerSide<Shared> side(core);
      body(side);
      {
        std::lock_guard lock(core->mutex);
        core->done = true;
        core->busy = false;
      }
      core->changed.notify_all();
    });
  }
  bool Running() const { return core_ != nullptr; }

  // f(shared) under the lock, then the thread is woken (once until it
  // takes). Nothing happens before Start.
  template <typename F>
  void Hand(F&& f) {
    if (!core_) return;
    bool wake = false;
    {
      std::lock_guard lock(core_->mutex);
      std::forward<F>(f)(core_->shared);
      wake = !core_->signalled;
      core_->signalled = true;
    }
    if (wake) PostWake(core_->wakeFd);
  }
  // f(shared) under the lock, without a wake; its result is returned.
  template <typename F>
  decltype(auto) With(F&& f) {
    std::lock_guard lock(core_->mutex);
    return std::forward<F>(f)(core_->shared);
  }
  // Waits until idle(shared) holds while the thread has nothing in hand,
  // or the thread has ended.
  template <typename F>
  void Settle(F&& idle) {
    if (!core_) return;
    std::unique_lock lock(core_->mutex);
    core_->changed.wait(lock, [&] { return core_->done || (!core_->busy && idle(core_->shared)); });
  }

  // The end: the thread finishes what it was handed and returns.
  void AskToClose() {
    if (!core_) return;
    {
      std::lock_guard lock(core_->mutex);
      core_->closing = true;
    }
    PostWake(core_->wakeFd);
  }
  // True when the thread returned by the deadline; false when it was let
  // go, still busy (its record stays alive until it returns).
  bool WaitClosed(WorkerClock::time_point deadline) {
    if (!thread_.joinable()) return true;
    bool ended = false;
    {
      std::unique_lock lock(core_->mutex);
      ended = core_->changed.wait_until(lock, deadline, [&] { return core_->done; });
    }
    if (ended) {
      thread_.join();
    } else {
      thread_.detach();
    }
    return ended;
  }
  bool Close(WorkerClock::time_point deadline) {
    AskToClose();
    return WaitClosed(deadline);
  }

 private:
  std::shared_ptr<WorkerCore<Shared>> core_;
  std::thread thread_;
};

}  // namespace host::onair
