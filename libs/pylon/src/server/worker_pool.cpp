#include "server/worker_pool.h"

#include <pylon/exceptions.h>
#include <tansy/log.h>
#include <tansy/uuid.h>

#include <list>
#include <utility>

namespace pylon::pylon_internal {
namespace {

// A proxy that waits for room in the workers' queues does not see a stop. Each queue holds two
// thousand requests, so only a flood loses one to this limit.
constexpr int longest_wait_for_room_ms = 250;

}  // namespace

// A worker's sockets are connected before its thread starts, so a worker that runs is ready.
struct WorkerPool::Worker {
  explicit Worker(WorkerPool& pool)
      : control(pool.control_.make_listener()),
        requests(pool.connect_to_dealer()),
        thread(pool.control_, pool.options_.provider,
               [this, &pool] { pool.worker_entry(control, requests); }) {}

  zmq::socket_t control;
  zmq::socket_t requests;
  ControlledThread thread;
};

WorkerPool::WorkerPool(std::shared_ptr<zmq::context_t> context, Front& front, Options options)
    : context_(std::move(context)),
      front_(front),
      options_(std::move(options)),
      dealer_endpoint_("inproc://dealer/" + tansy::make_uuid().to_string()),
      control_(context_, "reqrep/"),
      thread_(control_, options_.provider, [this] { listen_router(); }) {}

void WorkerPool::listen_router() {
  tansy::log_debug(options_.provider, tansy::here(), options_.thread_name, " entry");
  auto router = make_reply_socket(*context_, zmq::socket_type::router);
  if (front_.bind(router)) forward_to_workers(router);
  tansy::log_debug(options_.provider, tansy::here(), options_.thread_name, " exit");
}

void WorkerPool::forward_to_workers(zmq::socket_t& router) {
  auto control = control_.make_listener();
  auto dealer = make_reply_socket(*context_, zmq::socket_type::dealer);
  dealer.set(zmq::sockopt::sndtimeo, longest_wait_for_room_ms);
  if (!bind_dealer(dealer)) return;
  std::list<Worker> workers;
  while (workers.size() < options_.workers) {
    workers.emplace_back(*this);
  }
  if (options_.on_listening) options_.on_listening();
  run_proxy(router, dealer, control, control_);
}

bool WorkerPool::bind_dealer(zmq::socket_t& dealer) const {
  try {
    dealer.bind(dealer_endpoint_);
    return true;
  } catch (const zmq::error_t& error) {
    tansy::log_error(options_.provider, tansy::here(),
                     "Failed to bind dealer socket: ", error.what());
    return false;
  }
}

zmq::socket_t WorkerPool::connect_to_dealer() const {
  try {
    auto socket = make_reply_socket(*context_, zmq::socket_type::rep);
    socket.connect(dealer_endpoint_);
    return socket;
  } catch (const zmq::error_t& error) {
    throw Exception(std::string("Failed to connect dealer socket: ") + error.what());
  }
}

void WorkerPool::worker_entry(zmq::socket_t& control, zmq::socket_t& requests) const {
  tansy::log_debug(options_.provider, tansy::here(), "worker thread entry");
  PollLoop loop(options_.provider, options_.errors);
  loop.watch(control);
  loop.watch(requests);
  loop.run([&] {
    if (loop.readable(control)) return false;
    options_.serve(requests);
    return true;
  });
  tansy::log_debug(options_.provider, tansy::here(), "worker thread exit");
}

}  // namespace pylon::pylon_internal
