#include <sim/seam.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>

namespace sim::seam {
namespace {

std::atomic<bool> transmitter_busy = false;
std::atomic<bool> modem_lines_broken = false;
std::atomic<int> lines = TIOCM_DTR;

int system_ioctl(int fd, unsigned long request, void* argument) {
  return static_cast<int>(syscall(SYS_ioctl, fd, request, argument));
}

bool answer_as_uart(unsigned long request, int* value) {
  if (request == TIOCSERGETLSR) {
    *value = transmitter_busy ? 0 : TIOCSER_TEMT;
    return true;
  }
  if (modem_lines_broken) return false;
  if (request == TIOCMGET) *value = lines;
  if (request == TIOCMSET) lines = *value;
  return request == TIOCMGET || request == TIOCMSET;
}

}  // namespace

void set_transmitter_busy(bool busy) { transmitter_busy = busy; }

void set_modem_lines_broken(bool broken) { modem_lines_broken = broken; }

int modem_lines() { return lines; }

}  // namespace sim::seam

// A UART has sent the last frame by the time it is flushed. A pseudo-terminal may still hold it.
extern "C" int tcflush(int fd, int queue) noexcept {
  if (queue == TCOFLUSH) return 0;
  return static_cast<int>(syscall(SYS_ioctl, fd, TCFLSH, queue == TCIOFLUSH ? TCIFLUSH : queue));
}

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* const argument = va_arg(arguments, void*);
  va_end(arguments);

  // The system goes first, so that a closed or unplugged port fails as it would.
  const int result = sim::seam::system_ioctl(fd, request, argument);
  if (result >= 0 || errno != ENOTTY) return result;
  return sim::seam::answer_as_uart(request, static_cast<int*>(argument)) ? 0 : result;
}
