#include "server/session_list.h"

#include <pylon/defaults.h>
#include <pylon/header_names.h>
#include <pylon/refuse.h>
#include <tansy/dictionary.h>
#include <tansy/log.h>

#include <algorithm>
#include <utility>

namespace pylon::pylon_internal {
namespace {

constexpr std::size_t max_sessions = 10;

TemporaryPath spill_file_for(const Request& chunk) {
  return chunk.message()->has_post()
             ? TemporaryPath(std::filesystem::temp_directory_path() / "post")
             : TemporaryPath();
}

}  // namespace

void WriteSession::append(std::string_view data, std::optional<std::uint32_t> chunk_number) {
  if (next_chunk > 0 && chunk_number == next_chunk - 1) return;
  if (chunk_number && chunk_number != next_chunk) {
    throw MessageException(BadRequest, tansy::trace_error(tansy::here(), "wrong chunk; expected ",
                                                          next_chunk, " but got ", *chunk_number));
  }
  buffer.append(data);
  ++next_chunk;
}

std::string to_string(const WriteSession& session) {
  return "WriteSession { id: " + session.id + ", path: " + session.buffer.path().string() + " }";
}

SessionList::SessionList(std::shared_ptr<const tansy::Dictionary> settings,
                         const ServerMetrics& metrics, std::shared_ptr<tansy::Clock> clock)
    : settings_(std::move(settings)), metrics_(metrics), clock_(std::move(clock)) {}

std::optional<std::string> SessionList::gather(const std::string& key, const Request& chunk) {
  const std::lock_guard lock(mutex_);
  try {
    WriteSession& session = session_for(key, chunk);
    session.append(chunk.data(), chunk.chunk_number());
    session.expires = clock_->now() + ttl();
    if (!chunk.data().empty()) return std::nullopt;
    tansy::log_extreme(metrics_.provider, tansy::here(), "end: ", to_string(session));
    auto body = session.buffer.read();
    remove(key);
    return body;
  } catch (...) {
    remove(key);
    throw;
  }
}

void SessionList::clean() {
  const std::lock_guard lock(mutex_);
  while (sessions_.size() > max_sessions) {
    tansy::log_warn(metrics_.provider, tansy::here(),
                    "too many file transfer sessions; discarding oldest: ", sessions_.front().id);
    sessions_.pop_front();
  }
  sessions_.remove_if([this](const WriteSession& session) {
    const bool expired = session.expires < clock_->now();
    if (expired) {
      tansy::log_warn(metrics_.provider, tansy::here(),
                      "removing expired file transfer session: ", session.id);
    }
    return expired;
  });
}

WriteSession& SessionList::session_for(const std::string& key, const Request& chunk) {
  const bool begins = chunk.chunk_number() == 0U || chunk.has_header(transfer_begin_header);
  const auto found = find(key);
  const bool known = found != sessions_.end();
  if (begins && known) refuse(metrics_.provider, Conflict, "transfer already in progress");
  if (!begins && !known) {
    metrics_.err->inc();
    refuse(metrics_.provider, Conflict, "transfer interrupted try again");
  }
  return known ? *found : add(key, spill_file_for(chunk));
}

WriteSession& SessionList::add(const std::string& key, const TemporaryPath& file) {
  WriteSession& session = sessions_.emplace_back(key, file);
  tansy::log_debug(metrics_.provider, tansy::here(), "add: ", to_string(session));
  tansy::log_extreme(metrics_.provider, tansy::here(), "begin: ", to_string(session));
  return session;
}

std::list<WriteSession>::iterator SessionList::find(const std::string& key) {
  return std::ranges::find(sessions_, key, &WriteSession::id);
}

void SessionList::remove(const std::string& key) {
  if (const auto found = find(key); found != sessions_.end()) {
    tansy::log_debug(metrics_.provider, tansy::here(), "remove: ", to_string(*found));
    sessions_.erase(found);
  }
}

tansy::Duration SessionList::ttl() const {
  return session_ttl_in(settings_).value_or(default_session_ttl());
}

}  // namespace pylon::pylon_internal
