#pragma once

#include <string>

namespace pv5controller {

/// The version stamped in a module firmware file or, when `module_firmware` is false, a font file.
///
/// "NOT FOUND" for a file that is missing, empty or cut short and for firmware without the version
/// record; empty for firmware whose record has no version; "INVALID" for a file that is no font.
[[nodiscard]] std::string get_firmware_version(const std::string& path, bool module_firmware);

}  // namespace pv5controller
