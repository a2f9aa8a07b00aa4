// Access to the controller's own resources. Each request goes to its messaging server on a socket
// of its own, so any thread may make one, except that server's workers and a thread that holds the
// sign state lock. Without a messaging subsystem a request throws `pylon::Exception`.
#pragma once

#include <pylon/reply.h>

#include <memory>
#include <optional>
#include <string>

namespace pv5controller {

/// Gets a resource and returns its JSON text, which is parsed into `message`.
///
/// The text is empty, and the message untouched, when nothing was read, as after a time-out. Throws
/// `pylon::SerdesException` when it is not the message's JSON form. Both are failed reads, after
/// which the message must not be used.
std::string pull_data_from_nonvol(const std::string& path, google::protobuf::Message& message);

/// Also gives the tag that `write_data_to_nonvol` needs for a conditional write.
std::string pull_data_from_nonvol(const std::string& path, google::protobuf::Message& message,
                                  std::string& etag);

/// True when the resource was read. An exception is logged and counts as a failed read.
[[nodiscard]] bool try_pull_from_nonvol(const std::string& path, google::protobuf::Message& message,
                                        std::string* etag = nullptr);

/// The resource, or none after a failed read of either kind.
template <typename T>
[[nodiscard]] std::optional<T> try_pull_from_nonvol(const std::string& path) {
  std::optional<T> message(std::in_place);
  if (!try_pull_from_nonvol(path, *message)) {
    message.reset();
  }
  return message;
}

/// Puts a resource and returns the reply, which is never null and alone tells of a refusal. With
/// `if_match`, the reply is 412 when the resource has changed since the read that gave that tag.
std::shared_ptr<const pylon::Reply> write_data_to_nonvol(const std::string& path,
                                                         const google::protobuf::Message& message,
                                                         const std::string& if_match = {});

/// Parses the named file of the data directory, leaving the message alone when the file is missing,
/// unreadable or empty. Throws `pylon::SerdesException` when it is not the message's JSON form.
void read_resource_file(const std::string& name, google::protobuf::Message& message);

/// Reads a resource without the server, as a change callback must. The result always has a value.
template <typename T>
[[nodiscard]] std::optional<T> retrieve_proto_resource(const std::string& name) {
  T message;
  read_resource_file(name, message);
  return message;
}

}  // namespace pv5controller
