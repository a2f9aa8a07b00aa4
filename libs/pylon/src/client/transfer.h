#pragma once

#include <pylon/reply.h>
#include <pylon/types.h>
#include <tansy/duration.h>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/exchange.h"

namespace pylon::pylon_internal {

/// Moves one document between a stream and a route, as a series of exchanges.
class Transfer {
 public:
  /// `MessageFactory::make_put` or `MessageFactory::make_post`.
  using MakeWrite = decltype(&MessageFactory::make_put);

  /// The transfer's own headers are written into `headers`.
  Transfer(Exchange& exchange, std::string_view path, const Headers& headers,
           const tansy::Duration& timeout);

  std::shared_ptr<const Reply> download(std::ostream& out);
  std::shared_ptr<const Reply> upload(MakeWrite make_write, std::istream& in);

 private:
  [[nodiscard]] std::shared_ptr<Message> make_get() const;
  std::shared_ptr<const Reply> upload_in_pieces(MakeWrite make_write, std::istream& in);
  std::shared_ptr<const Reply> send(MakeWrite make_write, std::optional<std::string> data);

  Exchange& exchange_;
  std::string_view path_;
  Headers headers_;
  tansy::Duration timeout_;
};

}  // namespace pylon::pylon_internal
