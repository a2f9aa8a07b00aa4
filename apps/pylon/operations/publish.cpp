#include <pylon/publisher.h>
#include <pylon/serdes.h>
#include <tansy/dictionary.h>
#include <tool/event.pb.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "completers.h"
#include "connection.h"
#include "console.h"
#include "endpoints.h"
#include "operations/operations.h"

namespace tool {
namespace {

using namespace std::chrono_literals;

// Subscribers that wait for the endpoint try it again every 100 to 200 ms.
constexpr auto subscriber_join_time = 300ms;

/// Reads and writes an event's type by its exact name.
struct EventTypeSerializer {
  static bool deserialize(const std::any& raw, pylon::Event::Type& out) {
    return pylon::Event::Type_Parse(tansy::tansy_internal::text_of(raw).value_or(""), &out);
  }

  static std::string serialize(pylon::Event::Type type) { return pylon::Event::Type_Name(type); }
};

std::shared_ptr<pylon::Publisher> open_publisher(const ArgCollection& arguments) {
  const auto bind = find_text(arguments, "bind");
  auto publisher = pylon::make_publisher(
      bind ? parse_endpoint(*bind) : nullptr, arguments.get("timeout").as<tansy::Duration>(),
      pylon::default_retries(), /*relay=*/nullptr, pylon::make_message_factory());
  if (bind) std::this_thread::sleep_for(subscriber_join_time);
  return publisher;
}

std::optional<std::string> body_of(const ArgCollection& arguments) {
  if (arguments.has("data") || !arguments.has("event")) return find_text(arguments, "data");
  pylon::Event event;
  event.set_type(arguments.get("event").as<pylon::Event::Type>());
  return pylon::to_binary(event, tansy::TraceLevel::error);
}

int exit_status_of(const pylon::Reply& reply) { return reply.good() ? EXIT_SUCCESS : EXIT_FAILURE; }

int publish_once(pylon::Publisher& publisher, const ArgCollection& arguments) {
  const auto path = arguments.get("path").as<std::string>();
  if (const auto file = find_text(arguments, "file")) {
    std::ifstream content(*file, std::ios::binary);
    if (!content) return fail_to_open(*file);
    const auto headers = tansy::make_dictionary();
    describe_file(*file, path, *headers);
    return exit_status_of(*publisher.put(path, content, headers));
  }
  const auto body = body_of(arguments);
  if (!body) return fail("no data provided", Then::reset);
  return exit_status_of(*publisher.put(path, *body, nullptr));
}

int run_publish(const ArgCollection& arguments) {
  const pylon::ZmqSubsystem subsystem(make_settings());
  const auto publisher = open_publisher(arguments);
  const auto repeat = arguments.get("repeat").as<int>();
  const std::chrono::milliseconds pause(
      arguments.get("pause").as<tansy::Duration>().to_milliseconds());
  for (int i = 0; i < repeat; ++i) {
    if (i > 0) std::this_thread::sleep_for(pause);
    if (publish_once(*publisher, arguments) != EXIT_SUCCESS) return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace

ProgramLeaf publish() {
  return ProgramLeaf("publish", "publish data to a topic")
      .add(plain_bind_option())
      .add(path_option())
      .add(timeout_option())
      .add(data_option())
      .add(file_option())
      .add(Option<pylon::Event::Type, EventTypeSerializer>("event", "event to send"))
      .add(Option<int>("repeat", "number of times to repeat sending the message").default_value(1))
      .add(Option<tansy::Duration>("pause", "time to pause between repeats")
               .default_value(tansy::Seconds(0)))
      .add_completer("bind", BindOptionCompleter())
      .add_completer("path", PathOptionCompleter(pylon::RoutingDetail::Put))
      .add_completer("file", tansy::v2::FileSystemOptionCompleter())
      .set_body(run_publish);
}

}  // namespace tool
