#include <pv5controller/log/log.h>
#include <pv5controller/util/directories.h>
#include <pv5controller/util/nonvol.h>
#include <pylon/client.h>
#include <pylon/header_names.h>
#include <pylon/serdes.h>
#include <tansy/dictionary.h>
#include <tansy/files.h>
#include <tansy/paths.h>
#include <tansy/uri.h>

namespace pv5controller {
namespace {

using google::protobuf::Message;

std::shared_ptr<pylon::Client> connect_to_controller() {
  auto client = pylon::make_client(tansy::make_uri(tansy::paths::controller_endpoint),
                                   pylon::default_retries(), pylon::make_message_factory());
  if (!client) throw pylon::Exception("the messaging subsystem is not running");
  return client;
}

void parse_unless_empty(const std::string& text, Message& message) {
  if (text.empty()) return;
  pylon::from_json(text, message, tansy::TraceLevel::error, pylon::IgnoreUnknownFields::Reject);
}

}  // namespace

std::string pull_data_from_nonvol(const std::string& path, Message& message) {
  std::string etag;
  return pull_data_from_nonvol(path, message, etag);
}

std::string pull_data_from_nonvol(const std::string& path, Message& message, std::string& etag) {
  const auto reply = connect_to_controller()->get(path, nullptr, pylon::default_timeout());
  std::string text = reply->body().txt();
  parse_unless_empty(text, message);
  etag = reply->header(pylon::etag_header);
  return text;
}

bool try_pull_from_nonvol(const std::string& path, Message& message, std::string* etag) {
  try {
    std::string unwanted;
    return !pull_data_from_nonvol(path, message, etag ? *etag : unwanted).empty();
  } catch (const std::exception& error) {
    nusa::log_error("Unable to read " + path + ": " + error.what());
    return false;
  }
}

std::shared_ptr<const pylon::Reply> write_data_to_nonvol(const std::string& path,
                                                         const Message& message,
                                                         const std::string& if_match) {
  const auto client = connect_to_controller();
  if (if_match.empty()) return client->put_from(path, message);
  const auto headers = tansy::make_dictionary();
  headers->set(pylon::if_match_header, if_match);
  // Each format has a tag of its own, and the one that was read is that of the JSON text.
  return client->put_from(path + "?format=json", message, headers);
}

void read_resource_file(const std::string& name, Message& message) {
  parse_unless_empty(tansy::slurp_file(fileops::data_file(name)), message);
}

}  // namespace pv5controller
