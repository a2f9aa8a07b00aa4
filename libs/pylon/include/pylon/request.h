#pragma once

#include <pylon/envelope.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pylon {

/// What a sender asked for.
class Request : public pylon_internal::Envelope {
 public:
  using Envelope::Envelope;

  /// The value of the first meta entry with exactly this key; empty when there is none.
  [[nodiscard]] std::string meta(std::string_view key) const;
  void set_meta(std::string_view key, std::string_view value);

  /// The position of this piece in a chunked upload, if the request gives one. Throws
  /// `MessageException` (400) when it is no number.
  [[nodiscard]] std::optional<unsigned int> chunk_number() const;

  /// The formats that the sender uses or accepts, best first, repeats included. For a put or a
  /// post that states none it is the one that the body suggests; otherwise it may be empty.
  [[nodiscard]] std::vector<Format> formats() const;
};

}  // namespace pylon
