#include "host/engine_thread.h"

#include <pthread.h>

#include <array>
#include <csignal>

namespace tarnwell {

namespace {

// What the engine thread is given and gives back.
struct EngineJob {
  const std::function<int(std::size_t)>* body;  // the work
  std::size_t stackSize;                        // the stack it runs on
  int result = 0;                               // what the work returned
  sigset_t signals;                             // the signals the caller took
};

void* runJob(void* argument) {
  auto* job = static_cast<EngineJob*>(argument);
  pthread_sigmask(SIG_SETMASK, &job->signals, nullptr);
  job->result = (*job->body)(job->stackSize);
  return nullptr;
}

// While the engine thread runs, the waiting thread holds every signal back, so that a
// signal handler always interrupts the engine and never runs beside it: the handler
// of a second Ctrl-C writes out the engine's file buffers, which must not change under
// it. The engine thread takes the signals the caller took.
bool runOnThread(EngineJob& job) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &job.signals);
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, job.stackSize) == 0 &&
                       pthread_create(&thread, &attributes, runJob, &job) == 0;
  pthread_attr_destroy(&attributes);
  const bool ended = started && pthread_join(thread, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &job.signals, nullptr);
  return ended;
}

}  // namespace

int runOnLargeStack(const std::function<int(std::size_t stackSize)>& body) {
  // The engine limits routine nesting to 30,000 activations; 512 MiB of stack (taken
  // from memory only as deep as a script goes) lets that limit, and not the stack, end a
  // runaway recursion, also in builds whose frames are large.
  constexpr std::array<std::size_t, 3> stackSizes{512u << 20, 64u << 20, 16u << 20};
  for (std::size_t stackSize : stackSizes) {
    EngineJob job{&body, stackSize, 0, {}};
    if (runOnThread(job)) return job.result;
  }
  return body(0);
}

}  // namespace tarnwell
