#pragma once

#include <json/writer.h>
#include <pylon/defaults.h>
#include <pylon/routes/json_route.h>
#include <tansy/schedule.h>
#include <tansy/text.h>

#include <future>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace pylon {

/// Shows a schedule. A get of /jobs or /jobs/<id> reports on it; a put of {"due": "PT30S"} to
/// /jobs/<id> reschedules that job.
class JobsRoute : public JsonRoute {
 public:
  explicit JobsRoute(const std::shared_ptr<tansy::Schedule>& schedule)
      : JsonRoute("jobs", "get,put", RoutePattern("/jobs/(:job)"), Public), schedule_(schedule) {}

 protected:
  void get_json(Context& context, std::string* text) const override {
    const auto report = fetch_report();
    const auto writer = quorvintex::make_json_writer(quorvintex::compact_json);
    writer->start_object();
    if (context.params->has(job_param)) {
      write_job(*writer, *report, tansy::cat("id[", context.params->get(job_param, ""), "]"));
    } else {
      write_schedule(*writer, *report);
    }
    writer->end_object();
    *text = quorvintex::make_json_pretty(writer->str(), indent);
  }

  void put_json(Context& context, const quorvintex::JsonDocument& body) override {
    if (!body.is_object()) {
      refuse(provider(), BadRequest, "Invalid request body; json object expected");
    }
    const std::int32_t id = job_id(*context.params);
    const auto due = tansy::Duration::from(body.get_string("/due", ""), tansy::Duration());
    if (due.is_not_initialized()) refuse(provider(), BadRequest, "Invalid due time");

    const tansy::Duration never_late(tansy::TimeConcept::positive_infinity);
    auto done = schedule().reschedule(id, due, never_late);
    const bool answered = arrives_in_time(done);
    if (!answered || !done.get()) {
      refuse(provider(), answered ? BadRequest : ServiceUnavailable, "Unable to reschedule job");
    }
  }

 private:
  static constexpr std::string_view job_param = "job";
  static constexpr int indent = 2;

  /// Gives up a second before a client would, so that the client hears why.
  template <typename T>
  static bool arrives_in_time(const std::future<T>& answer) {
    const tansy::Duration patience = default_timeout() - tansy::Seconds(1);
    return answer.wait_for(patience.to_chrono()) == std::future_status::ready;
  }

  static void write_member(quorvintex::JsonWriter& writer, const std::string& name,
                           const tansy::Thunk& value) {
    std::visit(
        [&]<typename T>(const T& held) {
          if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            writer.write(name, held);
          } else {
            writer.write(name, value.to_string());
          }
        },
        value.value());
  }

  /// A job's keys are its prefix, "id[<id>]", a point and the name of a field.
  static void write_job(quorvintex::JsonWriter& writer, const tansy::Dictionary& report,
                        const std::string& prefix) {
    writer.write("id", tansy::trim_suffix(tansy::trim_prefix(prefix, "id["), "]"));
    for (const std::string& key : report.keys()) {
      if (!key.starts_with(prefix)) continue;
      write_member(writer, tansy::trim_prefix(key, prefix + "."), report.get(key));
    }
  }

  static void write_schedule(quorvintex::JsonWriter& writer, const tansy::Dictionary& report) {
    std::set<std::string> job_prefixes;
    for (const std::string& key : report.keys()) {
      if (key.starts_with("id")) {
        job_prefixes.insert(key.substr(0, key.find('.')));
      } else {
        write_member(writer, key, report.get(key));
      }
    }
    writer.start_array("jobs");
    for (const std::string& prefix : job_prefixes) {
      writer.start_object();
      write_job(writer, report, prefix);
      writer.end_object();
    }
    writer.end_array();
  }

  tansy::Schedule& schedule() const {
    if (!schedule_) refuse(provider(), ServiceUnavailable, "no schedule exists");
    return *schedule_;
  }

  std::shared_ptr<tansy::Dictionary> fetch_report() const {
    auto report = schedule().to_dictionary();
    if (!arrives_in_time(report.ready)) {
      throw Exception(
          tansy::trace_error(provider(), tansy::here(), "timed out waiting for schedule info"));
    }
    report.ready.get();
    return report.dictionary;
  }

  std::int32_t job_id(const tansy::Dictionary& params) const {
    if (!params.has(job_param)) refuse(provider(), BadRequest, "Job ID missing from request path");
    const std::int32_t id = params.get(job_param, 0);
    if (id == 0) refuse(provider(), BadRequest, "Invalid Job ID: 0");
    return id;
  }

  const std::shared_ptr<tansy::Schedule> schedule_;
};

}  // namespace pylon
