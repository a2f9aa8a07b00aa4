#pragma once

#include <functional>
#include <string>

namespace google::protobuf {
class Message;
}

namespace pv5controller {

/// Reads the resource into `content`, calls `edit` and writes the result back. When somebody else
/// has written in between it starts again, three times in all. A failure is logged, never thrown.
void edit_resource(const std::string& path, google::protobuf::Message& content,
                   const std::function<void()>& edit);

}  // namespace pv5controller
