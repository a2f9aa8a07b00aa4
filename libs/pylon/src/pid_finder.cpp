#include <pylon/pid_finder.h>
#include <unistd.h>

namespace pylon::pylon_internal {
namespace {

class PidFinderLinux final : public PidFinder {
 public:
  [[nodiscard]] std::int32_t my_pid() const override { return ::getpid(); }
};

}  // namespace

std::shared_ptr<PidFinder> make_pid_finder() { return std::make_shared<PidFinderLinux>(); }

}  // namespace pylon::pylon_internal
