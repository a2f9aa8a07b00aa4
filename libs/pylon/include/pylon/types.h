#pragma once

#include <memory>
#include <vector>

namespace tansy {
class Dictionary;
class Uri;
}  // namespace tansy

namespace pylon {

/// The address of a socket, such as ipc:///run/nusa/zmq.sock.
using Endpoint = std::shared_ptr<const tansy::Uri>;
using Endpoints = std::vector<Endpoint>;

/// The headers of a request; null stands for none.
using Headers = std::shared_ptr<tansy::Dictionary>;

}  // namespace pylon
