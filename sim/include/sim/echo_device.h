#pragma once

#include <sim/device.h>

namespace sim {

/// Records every frame and sends it back.
class EchoDevice : public Device {
 public:
  void receive(ByteView bytes, Wire& wire) override {
    for (const std::uint8_t byte : bytes) {
      const std::optional<Frame> frame = scanner_.feed(byte);
      if (!frame) continue;
      const Request request{.frame = frame};
      note(request);
      answer(wire, *frame, fault_for(request, frame->address));
    }
  }

 private:
  FrameScanner scanner_;
};

}  // namespace sim
