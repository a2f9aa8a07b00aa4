#include <fcntl.h>
#include <poll.h>
#include <sim/line.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>
#include <tuple>

namespace sim {
namespace {

using namespace std::chrono_literals;

constexpr auto service_interval = 2ms;
constexpr int open_flags = O_RDWR | O_NOCTTY | O_CLOEXEC;

// It never forms a frame or a line of text, however much of it arrives.
constexpr std::array<std::uint8_t, 8> noise{0x9C, 0x55, 0x00, 0xE3, 0x7F, 0xAA, 0x12, 0xC8};

struct Simulation {
  std::recursive_mutex mutex;
  std::vector<Line*> lines;
  bool manual_time = false;
  bool device_at_work = false;
};

Simulation& simulation() {
  static Simulation instance;
  return instance;
}

Lock lock_simulation() { return Lock(simulation().mutex); }

tansy::UniqueFd opened(int fd) {
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "pseudo-terminal");
  return tansy::UniqueFd(fd);
}

std::filesystem::path unlock_slave(int master) {
  std::array<char, 64> name{};
  if (unlockpt(master) != 0 || ptsname_r(master, name.data(), name.size()) != 0) {
    throw std::system_error(errno, std::generic_category(), "pseudo-terminal");
  }
  return name.data();
}

// Polling also has the kernel hand over the bytes that are still on their way.
bool has_input(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 0) > 0;
}

}  // namespace

Lock settle() {
  Lock lock = lock_simulation();
  if (!simulation().device_at_work) {
    for (Line* const line : simulation().lines) line->take_input();
  }
  return lock;
}

Line::Line()
    : master_(opened(posix_openpt(open_flags | O_NONBLOCK))),
      path_(unlock_slave(master_.get())),
      slave_(open_port()) {
  const Lock lock = lock_simulation();
  simulation().lines.push_back(this);
  thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
}

Line::Line(Device& device) : Line() { attach(device); }

Line::~Line() {
  thread_ = {};
  const Lock lock = lock_simulation();
  std::erase(simulation().lines, this);
  Line::unplug();
}

void Line::attach(Device& device) {
  const Lock lock = settle();
  device_ = &device;
}

void Line::link_at(const std::filesystem::path& link) {
  const Lock lock = lock_simulation();
  std::filesystem::remove(link);
  std::filesystem::create_symlink(path_, link);
  link_ = link;
}

tansy::UniqueFd Line::open_port() const { return opened(::open(path_.c_str(), open_flags)); }

void Line::send(Bytes bytes, std::chrono::milliseconds delay) {
  const Lock lock = lock_simulation();
  if (delay == 0ms && outgoing_.empty()) return write(bytes);
  outgoing_.push_back({std::move(bytes), delay});
}

void Line::babble(std::weak_ptr<void> cause) {
  const Lock lock = lock_simulation();
  noise_ = std::move(cause);
}

void Line::unplug() {
  const Lock lock = lock_simulation();
  // The next pseudo-terminal may get this one's name, and the link must not lead to it.
  std::error_code ignored;
  if (master_ && std::filesystem::read_symlink(link_, ignored) == path_) {
    std::filesystem::remove(link_, ignored);
  }
  slave_.reset();
  master_.reset();
}

speed_t Line::speed() const {
  const Lock lock = lock_simulation();
  termios settings{};
  return tcgetattr(master_.get(), &settings) == 0 ? cfgetospeed(&settings) : B0;
}

void Line::use_manual_time(bool on) {
  const Lock lock = lock_simulation();
  simulation().manual_time = on;
}

bool Line::advance(int fd, TimePoint now) {
  const Lock lock = settle();
  const std::vector<Line*>& lines = simulation().lines;
  const auto line = std::ranges::find_if(lines, [fd](Line* each) { return each->is_open_as(fd); });
  if (line == lines.end()) return false;
  (*line)->send_due(now);
  return true;
}

void Line::run(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    std::this_thread::sleep_for(service_interval);
    const Lock lock = lock_simulation();
    take_input();
    if (!simulation().manual_time) send_due(std::chrono::steady_clock::now());
  }
}

void Line::take_input() {
  while (master_ && has_input(master_.get())) {
    std::array<std::uint8_t, 4096> buffer;
    const ssize_t count = ::read(master_.get(), buffer.data(), buffer.size());
    if (count <= 0) return;
    if (!device_) continue;
    simulation().device_at_work = true;
    device_->receive(ByteView(buffer).first(static_cast<std::size_t>(count)), *this);
    simulation().device_at_work = false;
  }
}

void Line::send_due(TimePoint now) {
  if (!noise_.expired()) write(noise);
  while (!outgoing_.empty()) {
    Outgoing& next = outgoing_.front();
    if (!next.due) next.due = now + next.delay;
    if (now < *next.due) return;
    write(next.bytes);
    outgoing_.pop_front();
  }
}

// What the controller leaves unread for long is lost, as on a real line.
void Line::write(ByteView bytes) {
  if (master_) std::ignore = ::write(master_.get(), bytes.data(), bytes.size());
}

bool Line::is_open_as(int fd) const {
  struct stat theirs {};
  struct stat ours {};
  return slave_ && fstat(fd, &theirs) == 0 && fstat(slave_.get(), &ours) == 0 &&
         theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino;
}

}  // namespace sim
