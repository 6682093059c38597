#include "host/engine_thread.h"

#include <pthread.h>

#include <array>

namespace tarnwell {

namespace {

// What the engine thread is given and gives back.
struct EngineJob {
  const std::function<int(std::size_t)>* body;  // the work
  std::size_t stackSize;                        // the stack it runs on
  int result = 0;                               // what the work returned
};

void* runJob(void* argument) {
  auto* job = static_cast<EngineJob*>(argument);
  job->result = (*job->body)(job->stackSize);
  return nullptr;
}

bool runOnThread(EngineJob& job) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, job.stackSize) == 0 &&
                       pthread_create(&thread, &attributes, runJob, &job) == 0;
  pthread_attr_destroy(&attributes);
  return started && pthread_join(thread, nullptr) == 0;
}

}  // namespace

int runOnLargeStack(const std::function<int(std::size_t stackSize)>& body) {
  // The engine limits routine nesting to 30,000 activations; 512 MiB of stack (taken
  // from memory only as deep as a script goes) lets that limit, and not the stack, end a
  // runaway recursion, also in builds whose frames are large.
  constexpr std::array<std::size_t, 3> stackSizes{512u << 20, 64u << 20, 16u << 20};
  for (std::size_t stackSize : stackSizes) {
    EngineJob job{&body, stackSize};
    if (runOnThread(job)) return job.result;
  }
  return body(0);
}

}  // namespace tarnwell
