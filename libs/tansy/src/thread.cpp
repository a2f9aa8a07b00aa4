#include <pthread.h>
#include <tansy/log.h>
#include <tansy/thread.h>

namespace tansy {

bool run_guarded(std::string_view name, const std::function<void()>& body, SourceLine source) {
  try {
    body();
    return true;
  } catch (const std::exception& error) {
    log_error(source, name, ": ", error.what());
  } catch (...) {
    log_error(source, name, ": unknown exception");
  }
  return false;
}

std::jthread start_thread(std::string name, std::function<void()> body, SourceLine source) {
  return std::jthread([name = std::move(name), body = std::move(body), source] {
    constexpr std::size_t longest_name = 15;
    pthread_setname_np(pthread_self(), name.substr(0, longest_name).c_str());
    run_guarded(name, body, source);
  });
}

}  // namespace tansy
