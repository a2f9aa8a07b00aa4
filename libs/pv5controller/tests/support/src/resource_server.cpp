#include <pv5controller/resource_paths.h>
#include <pylon/framing.h>
#include <pylon/header_names.h>
#include <pylon/message_factory.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>
#include <tansy/paths.h>
#include <test_support/resource_server.h>
#include <unistd.h>

#include <filesystem>

namespace pv5controller::test {
namespace {

using google::protobuf::Message;

constexpr int stop_check_ms = 10;

std::unique_ptr<Message> make_content(const std::string& path) {
  using namespace resource_path;
  static const std::map<std::string, const Message*> types{
      {dimming, &nusa::Dimming::default_instance()},
      {font, &nusa::Font::default_instance()},
      {format, &nusa::Format::default_instance()},
      {frames, &nusa::Frames::default_instance()},
      {mods_available, &nusa::ModsAvailable::default_instance()},
      {mods_configured, &nusa::ModsConfigured::default_instance()},
      {pending_configuration, &nusa::PendingModConfiguration::default_instance()},
      {pos, &nusa::POS::default_instance()},
      {products, &nusa::PV5Products::default_instance()},
      {update_ext_status, &nusa::ModsConfigured::default_instance()},
  };
  return std::unique_ptr<Message>(types.at(path)->New());
}

}  // namespace

ResourceServer::ResourceServer() {
  std::filesystem::create_directories(tansy::paths::controller_run_dir);
  zmq::socket_t socket(*messaging_.ctx(), zmq::socket_type::rep);
  socket.set(zmq::sockopt::rcvtimeo, stop_check_ms);
  socket.set(zmq::sockopt::linger, 0);
  socket.bind(tansy::paths::controller_endpoint);
  thread_ = std::jthread([this, socket = std::move(socket)](const std::stop_token& stop) mutable {
    serve(socket, stop);
  });
}

void ResourceServer::set(const std::string& path, const Message& content) {
  const std::lock_guard lock(mutex_);
  entries_[path].json = pylon::to_json(content, tansy::TraceLevel::error);
  ++entries_[path].revision;
}

void ResourceServer::erase(const std::string& path) {
  const std::lock_guard lock(mutex_);
  entries_[path].json.clear();
}

void ResourceServer::on_read(const std::string& path, Hook hook) {
  const std::lock_guard lock(mutex_);
  entries_[path].on_read = std::move(hook);
}

void ResourceServer::on_write(const std::string& path, Hook hook) {
  const std::lock_guard lock(mutex_);
  entries_[path].on_write = std::move(hook);
}

void ResourceServer::on_stored(const std::string& path, Hook hook) {
  const std::lock_guard lock(mutex_);
  entries_[path].on_stored = std::move(hook);
}

ResourceServer::Entry ResourceServer::entry(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(path);
  return found == entries_.end() ? Entry{} : found->second;
}

void ResourceServer::serve(zmq::socket_t& socket, const std::stop_token& stop) {
  const auto factory = pylon::make_message_factory();
  while (!stop.stop_requested()) {
    zmq::message_t frame;
    if (zmq_msg_recv(frame.handle(), socket.handle(), 0) < 0) continue;
    const pylon::Request request(factory->make_message(frame.data(), frame.size()));
    pylon::Reply reply(factory->make_response(request.message(), getpid()));
    answer(request, reply);
    pylon::pylon_internal::send_msg(socket, *reply.message(), nullptr);
  }
}

void ResourceServer::answer(const pylon::Request& request, pylon::Reply& reply) {
  try {
    request.message()->has_put() ? write(request, reply) : read(request.path(), reply);
  } catch (const pylon::MessageException& refusal) {
    reply.set_status(refusal.status());
  } catch (const std::exception&) {
    reply.set_status(pylon::InternalServerError);
  }
}

void ResourceServer::read(const std::string& path, pylon::Reply& reply) {
  const Entry taken = entry(path);
  if (taken.on_read) taken.on_read();
  if (taken.json.empty()) return;
  reply.set_reply_json(taken.json);
  reply.set_header(pylon::etag_header, std::to_string(taken.revision));
}

void ResourceServer::write(const pylon::Request& request, pylon::Reply& reply) {
  const std::string& path = request.path();
  if (const Hook hook = entry(path).on_write) hook();
  const std::string current = std::to_string(entry(path).revision);
  if (request.header(pylon::if_match_header, current) != current) {
    return reply.set_status(pylon::PreconditionFailed);
  }
  const auto content = make_content(path);
  pylon::deserialize(request.data(), *content, pylon::IgnoreUnknownFields::Reject,
                     request.format());
  set(path, *content);
  if (const Hook hook = entry(path).on_stored) hook();
  reply.set_status(pylon::Ok);
}

}  // namespace pv5controller::test
