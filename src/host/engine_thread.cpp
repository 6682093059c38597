#include "host/engine_thread.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>

namespace tarnwell {

namespace {

// AddressSanitizer follows a thread's stack but not a switch to another stack within the
// thread (it warns when one is made): under it the engine runs on a thread of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool engineOnThread = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool engineOnThread = true;
#else
constexpr bool engineOnThread = false;
#endif
#else
constexpr bool engineOnThread = false;
#endif

// What the engine's stack is given and gives back.
struct EngineJob {
  const std::function<int(std::size_t)>* body;  // the work
  std::size_t stackSize;                        // the stack it runs on
  int result = 0;                               // what the work returned
};

// A stack of its own for the engine on the calling thread: the size asked for above one
// guard page that ends a runaway recursion with a fault, as a thread's stack has. Memory
// is taken only as deep as a script goes.
class OwnStack {
 public:
  explicit OwnStack(std::size_t size) : length_(size + guardSize()) {
    void* start = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (start == MAP_FAILED) return;
    start_ = static_cast<char*>(start);
    if (::mprotect(start_, guardSize(), PROT_NONE) != 0) release();
  }
  ~OwnStack() { release(); }
  OwnStack(const OwnStack&) = delete;
  OwnStack& operator=(const OwnStack&) = delete;

  bool made() const { return start_ != nullptr; }
  void* start() const { return start_; }
  std::size_t length() const { return length_; }

 private:
  static std::size_t guardSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }
  void release() {
    if (start_ != nullptr) ::munmap(start_, length_);
    start_ = nullptr;
  }

  std::size_t length_;       // the whole mapping, the guard page included
  char* start_ = nullptr;    // its lowest address (the guard page); null when not made
};

// The first function on the engine's own stack; makecontext passes the job's address as
// two halves. An exception that leaves the work ends the program, as it does on a thread.
void runJobOnStack(unsigned high, unsigned low) noexcept {
  auto* job = reinterpret_cast<EngineJob*>((std::uintptr_t{high} << 32) | low);
  job->result = (*job->body)(job->stackSize);
}

// Switching stacks within the thread costs a few system calls; a thread of its own costs
// its creation, a memory arena of its own and a wake-up on another processor, which made
// up a tenth of a run that does little.
bool runOnOwnStack(EngineJob& job) {
  OwnStack stack(job.stackSize);
  ucontext_t caller;
  ucontext_t engine;
  if (!stack.made() || ::getcontext(&engine) != 0) return false;
  engine.uc_stack.ss_sp = stack.start();
  engine.uc_stack.ss_size = stack.length();
  engine.uc_link = &caller;
  const auto address = reinterpret_cast<std::uintptr_t>(&job);
  ::makecontext(&engine, reinterpret_cast<void (*)()>(runJobOnStack), 2, static_cast<unsigned>(address >> 32),
                static_cast<unsigned>(address & 0xffffffffu));
  return ::swapcontext(&caller, &engine) == 0;
}

// What the engine thread is given besides its job.
struct ThreadJob {
  EngineJob* job;    // the work and its result
  sigset_t signals;  // the signals the caller took
};

void* runJobOnThread(void* argument) {
  auto* threadJob = static_cast<ThreadJob*>(argument);
  pthread_sigmask(SIG_SETMASK, &threadJob->signals, nullptr);
  threadJob->job->result = (*threadJob->job->body)(threadJob->job->stackSize);
  return nullptr;
}

// While the engine thread runs, the waiting thread holds every signal back, so that a
// signal handler always interrupts the engine and never runs beside it: the handler
// of a second Ctrl-C writes out the engine's file buffers, which must not change under
// it. The engine thread takes the signals the caller took.
bool runOnThread(EngineJob& job) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  ThreadJob threadJob{&job, {}};
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &threadJob.signals);
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, job.stackSize) == 0 &&
                       pthread_create(&thread, &attributes, runJobOnThread, &threadJob) == 0;
  pthread_attr_destroy(&attributes);
  const bool ended = started && pthread_join(thread, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &threadJob.signals, nullptr);
  return ended;
}

}  // namespace

int runOnLargeStack(const std::function<int(std::size_t stackSize)>& body) {
  // The engine limits routine nesting to 30,000 activations; 512 MiB of stack (taken
  // from memory only as deep as a script goes) lets that limit, and not the stack, end a
  // runaway recursion, also in builds whose frames are large.
  constexpr std::array<std::size_t, 3> stackSizes{512u << 20, 64u << 20, 16u << 20};
  for (std::size_t stackSize : stackSizes) {
    EngineJob job{&body, stackSize};
    if (engineOnThread ? runOnThread(job) : runOnOwnStack(job)) return job.result;
  }
  return body(0);
}

}  // namespace tarnwell
