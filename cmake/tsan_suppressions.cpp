// Linked into every program of a thread-sanitized build.
//
// The system's ZeroMQ is not instrumented. It hands buffers between threads through lock-free
// pipes and reference counts that the sanitizer cannot see, so each hand-over looks like a race.
extern "C" const char* __tsan_default_suppressions() { return "race:libzmq.so\n"; }
