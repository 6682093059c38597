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
  // 64 MiB allows some 180,000 nested routine calls; a larger stack would only let a
  // runaway recursion take more memory (about 3 GiB per GiB of stack) before its report.
  constexpr std::array<std::size_t, 2> stackSizes{64u << 20, 16u << 20};
  for (std::size_t stackSize : stackSizes) {
    EngineJob job{&body, stackSize};
    if (runOnThread(job)) return job.result;
  }
  return body(0);
}

}  // namespace tarnwell
