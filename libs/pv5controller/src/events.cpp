#include <pv5controller/events.h>
#include <pv5controller/log/error_reporter.h>
#include <pylon/publisher.h>
#include <schema/Nusa.pb.h>
#include <tansy/thread.h>

namespace pv5controller {

void publish_event(const std::shared_ptr<pylon::Publisher>& publisher, std::string_view topic,
                   const google::protobuf::Message& event) {
  if (!publisher) return;
  tansy::run_guarded(topic, [&] { publisher->put_from(topic, event); });
}

void publish_report(const std::shared_ptr<pylon::Publisher>& publisher, std::string_view topic,
                    int code, const std::string& description) {
  nusa::Err report;
  report.set_code(code);
  report.set_description(description);
  publish_event(publisher, topic, report);
}

void publish_app_states(const std::shared_ptr<pylon::Publisher>& publisher,
                        nusa::ErrorReporter& reporter) {
  publish_event(publisher, topic::app_status, reporter.get_all_states());
}

}  // namespace pv5controller
