#pragma once

#include <pylon/request.h>
#include <tansy/clock.h>
#include <tansy/dictionary.h>
#include <tansy/duration.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/server_metrics.h"
#include "server/transfer_buffer.h"

namespace pylon::pylon_internal {

/// One chunked upload in progress.
struct WriteSession {
  WriteSession(std::string key, const TemporaryPath& file) : id(std::move(key)), buffer(file) {}

  /// Ignores a repeat of the last chunk, which a client sends when it missed the reply. Throws
  /// MessageException (400) for any other chunk that is out of order.
  void append(std::string_view data, std::optional<std::uint32_t> chunk_number);

  std::string id;
  tansy::Duration expires;
  TransferBuffer buffer;
  std::uint32_t next_chunk = 0;
};

[[nodiscard]] std::string to_string(const WriteSession& session);

/// The chunked uploads that a server is gathering. Safe for any thread.
class SessionList {
 public:
  /// The metrics must outlive the list.
  SessionList(std::shared_ptr<const tansy::Dictionary> settings, const ServerMetrics& metrics,
              std::shared_ptr<tansy::Clock> clock);

  /// Adds a request's chunk to the transfer `key`, and returns the whole body when it is the empty
  /// chunk that ends the transfer. Any failure discards the transfer. Throws MessageException
  /// (409) for a transfer that begins twice or has not begun.
  [[nodiscard]] std::optional<std::string> gather(const std::string& key, const Request& chunk);

  /// Discards the expired transfers, and the oldest when there are too many.
  void clean();

 private:
  WriteSession& session_for(const std::string& key, const Request& chunk);
  WriteSession& add(const std::string& key, const TemporaryPath& file);
  [[nodiscard]] std::list<WriteSession>::iterator find(const std::string& key);
  void remove(const std::string& key);
  [[nodiscard]] tansy::Duration ttl() const;

  const std::shared_ptr<const tansy::Dictionary> settings_;
  const ServerMetrics& metrics_;
  const std::shared_ptr<tansy::Clock> clock_;
  std::mutex mutex_;
  std::list<WriteSession> sessions_;  // oldest first
};

}  // namespace pylon::pylon_internal
