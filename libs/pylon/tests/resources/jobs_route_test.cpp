#include <pylon/routes/jobs_route.h>

#include <functional>
#include <future>

#include "fixtures.h"

namespace pylon {
namespace {

using namespace std::chrono_literals;
using testing::ContainsRegex;

class OneShotJob : public tansy::JobBase {
 public:
  explicit OneShotJob(std::function<void()> body) : JobBase("one-shot"), body_(std::move(body)) {}

  tansy::Duration perform(const tansy::Context&) override {
    body_();
    return {};
  }

 private:
  std::function<void()> body_;
};

class JobsRouteTest : public Served {
 protected:
  JobsRouteTest() { serve(std::make_shared<JobsRoute>(schedule_)); }
  ~JobsRouteTest() override { schedule_->stop(); }

  void add_job(
      const tansy::Duration& delay, std::function<void()> body = [] {}) {
    const tansy::Duration forever(tansy::TimeConcept::positive_infinity);
    schedule_->insert(std::make_shared<OneShotJob>(std::move(body)), delay, forever).inserted.get();
  }

  const tansy::Duration in_an_hour_ = tansy::Minutes(60);
  std::promise<void> started_;
  const std::shared_ptr<tansy::Schedule> schedule_ = tansy::make_schedule(
      {1, 1}, tansy::make_clock_factory()->make_steady_clock(), tansy::make_wall_clock());
};

TEST_F(JobsRouteTest, ListsTheTotalsAndThenTheJobsInTextOrder) {
  for (int i = 0; i < 10; ++i) add_job(in_an_hour_);
  EXPECT_THAT(get("/jobs")->data(),
              ContainsRegex(R"("total_scheduled": 10,.*"jobs".*"id": "10".*"id": "2")"));

  const std::string one = get("/jobs/1")->data();
  EXPECT_THAT(one, StartsWith("{\n  \"id\": \"1\",\n  \"description\": \"one-shot\""));
  EXPECT_THAT(one, ContainsRegex(R"re("near": "(true|false)")re"));
  EXPECT_THAT(one, Not(ContainsRegex("total_|id\\[")));
  EXPECT_EQ(get("/jobs/99")->data(), "{\n  \"id\": \"99\"\n}");
}

TEST_F(JobsRouteTest, RescheduledJobRunsAtItsNewTime) {
  add_job(in_an_hour_, [this] { started_.set_value(); });
  EXPECT_EQ(outcome(put("/jobs/1", R"({"due": "PT0S"})")), "204");
  EXPECT_EQ(started_.get_future().wait_for(60s), std::future_status::ready);
}

TEST_F(JobsRouteTest, BadRequestsSayWhatIsWrong) {
  add_job(in_an_hour_);
  const std::string due = R"({"due": "PT30S"})";
  const struct {
    std::string path;
    std::string body;
    std::string answer;
  } cases[] = {
      {"/jobs/1?format=proto", due, "415 Unsupported format: "},
      {"/jobs/1?format=json", "{", "400 parse error: "},
      {"/jobs/1", "[1]", "400 Invalid request body; json object expected"},
      {"/jobs", due, "400 Job ID missing from request path"},
      {"/jobs/abc", due, "400 Invalid Job ID: 0"},
      {"/jobs/1", R"({"due": 30})", "400 Invalid due time"},
      {"/jobs/99", due, "400 Unable to reschedule job"},
  };
  for (const auto& [path, body, answer] : cases) {
    EXPECT_THAT(outcome(put(path, body)), StartsWith(answer));
  }
}

TEST_F(JobsRouteTest, StuckScheduleDoesNotHoldTheRoute) {
  std::promise<void> release;
  add_job(tansy::Seconds(0), [this, released = release.get_future().share()] {
    started_.set_value();
    released.wait();
  });
  started_.get_future().wait();
  EXPECT_THAT(outcome(get("/jobs")), ContainsRegex("^500 .*timed out waiting for schedule info"));
  EXPECT_EQ(outcome(put("/jobs/1", R"({"due": "PT1S"})")), "503 Unable to reschedule job");
  release.set_value();
}

}  // namespace
}  // namespace pylon
