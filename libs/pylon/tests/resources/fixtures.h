#pragma once

#include <pylon/client.h>
#include <pylon/resources/proto_resource.h>
#include <pylon/route.h>
#include <pylon/server.h>
#include <schema/Nusa.pb.h>
#include <tansy/files.h>
#include <tansy/logger.h>
#include <tansy/text.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "../client/fixtures.h"

namespace pylon {

using DimmingResource = ProtoResource<nusa::Dimming>;
using Entries = std::initializer_list<std::pair<std::string, std::string>>;

inline const std::string dimming_file = "/tmp/42/dimming";

inline nusa::Dimming dimming(int level) {
  nusa::Dimming value;
  value.set_level(level);
  return value;
}

inline std::optional<nusa::Dimming> default_dimming() { return dimming(10); }

inline void refuse_negative(const nusa::Dimming& value, const ProtoParams<nusa::Dimming>&) {
  if (value.level() < 0) throw ValidateException("negative");
}

inline std::string json_of(const google::protobuf::Message& value) {
  return to_json(value, tansy::TraceLevel::error);
}

/// What a request with that Accept header is to be answered with.
struct Negotiated {
  std::string accept;
  Format format;
  std::string text;
};

inline void put_file(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  tansy::powersafe_write(path, content);
}

/// Puts a directory where the file's next write needs its temporary file.
inline void block_writes(const std::string& path) {
  std::filesystem::create_directories(path + "~/occupied");
}

/// Every line that has been logged so far.
inline std::string logged() {
  std::string text;
  for (const auto& item : tansy::log_history()) text += item.text + "\n";
  return text;
}

/// The status and the text, as in "404 does not exist".
inline std::string outcome(const std::shared_ptr<const Reply>& reply) {
  return tansy::trim(tansy::cat(int{reply->status()}, " ", reply->status_message()));
}

/// A real server with four workers, and a client of it.
class Served : public Messaging {
 protected:
  void serve(const std::shared_ptr<Route>& route) { ASSERT_TRUE(server_->add(route)); }

  std::shared_ptr<Client> connect() const { return make_client(endpoint, 0, factory); }

  auto head(std::string_view path, Entries headers = {}) {
    return client_->head(path, headers_of(headers), patient);
  }
  auto get(std::string_view path, Entries headers = {}) {
    return client_->get(path, headers_of(headers), patient);
  }
  auto put(std::string_view path, const std::string& body, Entries headers = {}) {
    return client_->put(path, body, headers_of(headers), patient);
  }
  auto post(std::string_view path, const std::string& body) {
    return client_->post(path, body, nullptr, patient);
  }
  auto del(std::string_view path, Entries headers = {}) {
    return client_->del(path, headers_of(headers), patient);
  }

 private:
  const std::shared_ptr<Server> server_ = make_server(4, settings, {endpoint}, nullptr, factory);
  const std::shared_ptr<Client> client_ = connect();
};

}  // namespace pylon
