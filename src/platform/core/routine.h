#pragma once
// Routines: C++20 coroutines owned by a behaviour, resumed by the world at
// fixed points of the frame. A routine runs synchronously to its first wait
// when started and stops with its object (destroyed or deactivated).
//
//   Routine Door::Open() {
//     co_await WaitForSeconds(0.5f);
//     ...
//   }
//   StartCoroutine(Open());

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

enum class WaitKind {
  None,         // not waiting (just started or finished)
  NextFrame,    // resumes in the next frame, after Update
  Seconds,      // game seconds (scaled time)
  Realtime,     // real seconds
  FixedUpdate,  // after the next physics step
  EndOfFrame,   // at the end of this frame
  Until,        // each frame until the predicate holds
  Routine,      // until another routine has finished
};

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  std::function<bool()> predicate;
  int routineId = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// A started routine, as StartCoroutine returns it; 0 is "none".
struct Coroutine {
  int id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace routine_detail {
struct Awaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
  void await_resume() const noexcept {}
};
}  // namespace routine_detail

namespace routine_detail {
inline Awaiter Wait(WaitKind kind, double seconds = 0) {
  WaitRequest r;
  r.kind = kind;
  r.seconds = seconds;
  return {std::move(r)};
}
}  // namespace routine_detail

inline routine_detail::Awaiter NextFrame() { return routine_detail::Wait(WaitKind::NextFrame); }
inline routine_detail::Awaiter WaitForSeconds(double s) { return routine_detail::Wait(WaitKind::Seconds, s); }
inline routine_detail::Awaiter WaitForSecondsRealtime(double s) { return routine_detail::Wait(WaitKind::Realtime, s); }
inline routine_detail::Awaiter WaitForFixedUpdate() { return routine_detail::Wait(WaitKind::FixedUpdate); }
inline routine_detail::Awaiter WaitForEndOfFrame() { return routine_detail::Wait(WaitKind::EndOfFrame); }
inline routine_detail::Awaiter WaitUntil(std::function<bool()> p) {
  routine_detail::Awaiter a = routine_detail::Wait(WaitKind::Until);
  a.request.predicate = std::move(p);
  return a;
}
inline routine_detail::Awaiter WaitWhile(std::function<bool()> p) {
  return WaitUntil([p = std::move(p)] { return !p(); });
}
// Waits until a routine started with StartCoroutine has finished.
inline routine_detail::Awaiter WaitFor(Coroutine c) {
  routine_detail::Awaiter a = routine_detail::Wait(WaitKind::Routine);
  a.request.routineId = c.id;
  return a;
}

inline routine_detail::Awaiter operator co_await(Coroutine c) { return WaitFor(c); }
