#include <gtest/gtest.h>
#include <tansy/schedule.h>

#include <thread>

namespace tansy {
namespace {

using Result = DeferredWork::Result;

const Duration forever(TimeConcept::positive_infinity);

struct Event {
  void set() { promise.set_value(); }
  void wait() const { future.wait(); }

  std::promise<void> promise;
  std::shared_future<void> future = promise.get_future();
};

struct Work : DeferredWork {
  explicit Work(std::function<void()> body) : body(std::move(body)) {}
  Result perform() override {
    body();
    return Result::success;
  }
  std::function<void()> body;
};

std::shared_ptr<DeferredWork> work(std::function<void()> body = [] {}) {
  return std::make_shared<Work>(std::move(body));
}

struct TestJob : JobBase {
  explicit TestJob(std::function<Duration(const Context&)> body)
      : JobBase("test"), body(std::move(body)) {}
  Duration perform(const Context& context) override { return body(context); }
  using JobBase::reschedule;
  std::function<Duration(const Context&)> body;
};

TEST(Queue, RunsAsManyWorksAtOnceAsItMayHaveWorkers) {
  Event third_runs;
  const auto queue = make_queue({0, 3});
  EXPECT_EQ(queue->statistics().workers, 0u);
  const auto works = {work([&] { third_runs.wait(); }), work([&] { third_runs.wait(); }),
                      work([&] { third_runs.set(); }), work()};
  for (const auto& each : works) queue->push(each);
  for (const auto& each : works) EXPECT_EQ(each->future().get(), Result::success);
  EXPECT_EQ(queue->statistics().workers, 3u);
}

TEST(Queue, RefusedCancelledAndFailedWorksAllComplete) {
  Event started, release;
  const auto queue = make_queue({1, 1});
  queue->add_limit([](std::size_t pending, const auto&) { return pending >= 2; });
  queue->push(work([&] {
    started.set();
    release.wait();
  }));
  started.wait();
  const auto failing = queue->push(work([] { throw 1; }));
  const auto cancelled = queue->push(work([] { FAIL(); }));
  const auto refused = queue->push(work([] { FAIL(); }));
  EXPECT_TRUE(refused->is_ready());
  cancelled->cancel();
  release.set();

  EXPECT_EQ(refused->future().get(), Result::dropped);
  EXPECT_EQ(cancelled->future().get(), Result::dropped);
  EXPECT_THROW(failing->future().get(), int);
}

struct Scheduling : testing::Test {
  std::uint64_t insert(const Duration& delay, std::function<Duration(const Context&)> body) {
    return schedule->insert(std::make_shared<TestJob>(std::move(body)), delay, forever).id;
  }

  std::shared_ptr<Dictionary> report() {
    auto report = schedule->to_dictionary();
    report.ready.wait();
    return report.dictionary;
  }

  Event done;
  std::shared_ptr<Clock> clock = make_clock_factory()->make_steady_clock();
  std::shared_ptr<Schedule> schedule = make_schedule({1, 3}, clock, make_wall_clock());
};

TEST_F(Scheduling, PeriodicJobKeepsItsBeatAndSkipsMissedRuns) {
  const auto period = Milliseconds(10);
  std::vector<Duration> targets;
  insert(period, [&](const Context& context) {
    EXPECT_GE(clock->now(), context.target);
    targets.push_back(context.target);
    if (targets.size() == 1) std::this_thread::sleep_for(3 * period.to_chrono());
    if (targets.size() < 2) return TestJob::reschedule(context, period);
    done.set();
    return forever;
  });
  done.wait();
  EXPECT_FALSE(report()->has("id[1].ttl"));
  EXPECT_GE(targets[1] - targets[0], Milliseconds(40));
  EXPECT_EQ((targets[1] - targets[0]).nanoseconds() % period.nanoseconds(), 0);
}

TEST_F(Scheduling, JobIsRescheduledReportedAndSurvivesItsError) {
  const auto id = insert(Minutes(600), [this, runs = 0](const Context&) mutable -> Duration {
    if (++runs == 1) throw std::runtime_error("failed");
    done.set();
    return clock->now() + Minutes(600);
  });
  EXPECT_EQ(id, 1u);
  EXPECT_FALSE(report()->get_bool("id[1].near", true));
  EXPECT_FALSE(schedule->reschedule(2, Seconds(0), forever).get());
  EXPECT_TRUE(schedule->reschedule(id, Seconds(0), forever).get());
  done.wait();
  EXPECT_EQ(report()->get("id[1].errors", 0), 1);
  EXPECT_EQ(report()->get("id[1].description", ""), "test");
}

TEST_F(Scheduling, RefusesWhatCannotBeScheduled) {
  const auto job = std::make_shared<TestJob>(nullptr);
  EXPECT_THROW(schedule->insert(nullptr, Seconds(0), forever), std::invalid_argument);
  EXPECT_THROW(schedule->insert(job, forever, forever), std::invalid_argument);
  EXPECT_THROW(schedule->insert(job, Seconds(0), Seconds(0)), std::invalid_argument);
  EXPECT_THROW(schedule->reschedule(1, Duration(), forever), std::invalid_argument);
}

TEST_F(Scheduling, StopsWithWorkPending) {
  const auto last = work([] { FAIL(); });
  insert(Seconds(0), [&](const Context& context) {
    for (int i = 0; i < 3; ++i) context.queue->push(work([&] { last->future().wait(); }));
    context.queue->push(last);
    done.set();
    return TestJob::reschedule(context, Minutes(600));
  });
  done.wait();
  schedule->stop();
  EXPECT_EQ(last->future().get(), Result::dropped);
  EXPECT_FALSE(schedule->reschedule(1, Seconds(0), forever).get());
}

}  // namespace
}  // namespace tansy
