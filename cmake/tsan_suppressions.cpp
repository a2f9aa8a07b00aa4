// Linked into every program of a thread-sanitized build.
//
// The system's ZeroMQ is not instrumented. It hands buffers between threads through lock-free
// pipes and reference counts that the sanitizer cannot see, so each hand-over looks like a race.
// Its own accesses are therefore ignored, and the sanitizer is told that a send precedes a receive.

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstddef>

namespace {

char messages_in_flight;

template <typename Function>
Function* original(Function*, const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

const char* __tsan_default_suppressions() {
  return "called_from_lib:libzmq.so\n"
         "race:libzmq.so\n"
         "deadlock:libdbus-1.so\n";
}

int zmq_msg_send(void* message, void* socket, int flags) {
  static const auto send = original(zmq_msg_send, "zmq_msg_send");
  __tsan_release(&messages_in_flight);
  return send(message, socket, flags);
}

int zmq_send(void* socket, const void* bytes, std::size_t size, int flags) {
  static const auto send = original(zmq_send, "zmq_send");
  __tsan_release(&messages_in_flight);
  return send(socket, bytes, size, flags);
}

int zmq_msg_recv(void* message, void* socket, int flags) {
  static const auto receive = original(zmq_msg_recv, "zmq_msg_recv");
  const int size = receive(message, socket, flags);
  if (size >= 0) __tsan_acquire(&messages_in_flight);
  return size;
}
}
