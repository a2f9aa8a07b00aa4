#include <schema/Nusa.pb.h>
#include <test_support/recording_publisher.h>

namespace pv5controller::test {

std::vector<std::string> RecordingPublisher::reports(std::string_view topic) const {
  std::vector<std::string> descriptions;
  for (const auto& event : events<nusa::Err>(topic)) descriptions.push_back(event.description());
  return descriptions;
}

void RecordingPublisher::clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
}

RecordingPublisher::Result RecordingPublisher::put(std::string_view path, std::string body,
                                                   const pylon::Headers&) {
  if (broken) throw std::runtime_error("no socket");
  const std::lock_guard lock(mutex_);
  entries_.push_back({std::string(path.substr(0, path.find('?'))), std::move(body)});
  return nullptr;
}

std::vector<std::string> RecordingPublisher::bodies(std::string_view topic) const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> bodies;
  for (const Entry& entry : entries_) {
    if (entry.topic == topic) bodies.push_back(entry.body);
  }
  return bodies;
}

}  // namespace pv5controller::test
