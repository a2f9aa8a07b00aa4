// The bits of `blankDisplayFlags`, by which a module says why it shows nothing.
#pragma once

#include <schema/Network.pb.h>

namespace pv5controller {

[[nodiscard]] inline bool reports_invalid_format(const nusa::Module& module) {
  constexpr int format_invalid = 0x02;
  return (module.extstatus().blankdisplayflags() & format_invalid) != 0;
}

[[nodiscard]] inline bool reports_blank(const nusa::Module& module) {
  constexpr int blanked_by_command = 0x04;
  return (module.extstatus().blankdisplayflags() & blanked_by_command) != 0;
}

}  // namespace pv5controller
