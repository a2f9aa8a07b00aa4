#include "ops/resource_edit.h"

#include <pv5controller/util/nonvol.h>

#include <stdexcept>

#include "ops/guarded.h"

namespace pv5controller {

void edit_resource(const std::string& path, google::protobuf::Message& content,
                   const std::function<void()>& edit) {
  constexpr int most_tries = 3;
  guarded("Updating " + path, [&] {
    for (int tries = 1;; ++tries) {
      std::string etag;
      content.Clear();
      if (pull_data_from_nonvol(path, content, etag).empty()) {
        throw std::runtime_error("it could not be read");
      }
      edit();
      const auto reply = write_data_to_nonvol(path, content, etag);
      if (reply->good()) return true;
      if (reply->status() != pylon::PreconditionFailed || tries == most_tries) {
        throw std::runtime_error("it was not stored: " + reply->status_message());
      }
    }
  });
}

}  // namespace pv5controller
