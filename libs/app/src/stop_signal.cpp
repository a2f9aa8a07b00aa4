#include "stop_signal.h"

#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace stop_signal {
namespace {

sem_t requests;
std::atomic<int> status = 0;

void on_signal(int number) {
  const int saved_errno = errno;
  if (number != SIGPIPE) request(0);
  errno = saved_errno;
}

}  // namespace

void install() {
  sem_init(&requests, 0, 0);
  status = 0;
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGTERM, SIGINT, SIGPIPE}) sigaction(number, &action, nullptr);
}

void request(int exit_status) {
  if (exit_status != 0) status = exit_status;
  sem_post(&requests);
}

int wait() {
  while (sem_wait(&requests) != 0) continue;
  return status;
}

}  // namespace stop_signal
