// The two kinds of file that the modules' bootloader takes.
#pragma once

#include <schema/Nusa.pb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv5controller {

struct UploadKind {
  bool firmware;
  std::uint8_t header_code;
  std::string_view package_number;
  nusa::AppState state;
  int success_code;
  const char* activity;  ///< Begins the log lines until the file is sent.
  const char* noun;      ///< Begins them from then on.
};

/// Stand-ins: real modules need the seven digits that their bootloader expects. Of the font's, the
/// last six are known, because every font file begins with them.
inline constexpr std::string_view firmware_package_number = "0000000";
inline constexpr std::string_view font_package_number = "0196243";

inline constexpr UploadKind firmware_upload{
    .firmware = true,
    .header_code = 1,
    .package_number = firmware_package_number,
    .state = nusa::ModFirmwareUpdate,
    .success_code = 1000,
    .activity = "Firmware Update",
    .noun = "display firmware",
};

inline constexpr UploadKind font_upload{
    .firmware = false,
    .header_code = 2,
    .package_number = font_package_number,
    .state = nusa::FontFirmwareUpdate,
    .success_code = 1100,
    .activity = "Loading Font",
    .noun = "font file",
};

/// A file as it is sent. It is read once, so that every network gets what the header announces.
struct UploadFile {
  const UploadKind& kind;
  std::size_t size = 0;
  std::string version;               ///< As `get_firmware_version` gives it.
  std::vector<std::string> records;  ///< Without their colons.

  /// The length of the longest record as it is sent; 0 without records.
  [[nodiscard]] std::size_t longest_record() const;

  /// The version as the modules report it; none when the text is no number.
  [[nodiscard]] std::optional<int> revision() const;
};

/// None when the path names no regular file that can be opened.
[[nodiscard]] std::optional<UploadFile> read_upload_file(const UploadKind& kind,
                                                         const std::string& path);

/// Every record but a header in braces is sent with a colon in front.
[[nodiscard]] std::size_t sent_length(const std::string& record);

/// The 44 bytes of the command that starts the bootloader.
[[nodiscard]] std::string build_bootload_layer2_string(const UploadFile& file);

}  // namespace pv5controller
