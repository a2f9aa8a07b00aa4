#include "modules/found_settings.h"

#include <marrowby/window_flags.h>
#include <pv5controller/log/log.h>
#include <pv5controller/resource_paths.h>
#include <pv5controller/util/nonvol.h>
#include <pv5controller/util/tenths_format.h>
#include <schema/Nusa.pb.h>
#include <tansy/text.h>

#include <algorithm>

namespace pv5controller {
namespace {

using ConfigReply = r3700::get_config_response_payload;

int to_percent(int intensity) {
  constexpr int darkest = 31;
  constexpr int brightest = 1023;
  return (std::clamp(intensity, darkest, brightest) - darkest) * 100 / (brightest - darkest);
}

nusa::Frames frames_of(const ConfigReply& reply) {
  nusa::Frames frames;
  for (int index = 0; index < reply.configuration.frame_count; ++index) {
    auto& frame = *frames.add_frames();
    frame.set_number(index + 1);
    frame.set_hold_seconds(reply.windows[index].hold_seconds);
  }
  return frames;
}

nusa::Dimming dimming_of(const ConfigReply& reply) {
  const auto& record = reply.configuration;
  nusa::Dimming dimming;
  dimming.set_mode(record.dimming_mode != 0 ? "A" : "M");
  dimming.set_level(to_percent(record.dimming_level));
  dimming.set_min(to_percent(record.dimming_min));
  dimming.set_max(to_percent(record.dimming_max));
  return dimming;
}

nusa::Font font_of(const ConfigReply& reply) {
  const int style = reply.windows[0].font_style + 1;
  nusa::Font font;
  font.set_style(style <= nusa::Font::Bold ? static_cast<nusa::Font::Style>(style)
                                           : nusa::Font::Digital);
  return font;
}

nusa::Format format_of(const ConfigReply& reply) {
  const auto tenths = reply.windows[0].window_flags & marrowby::WindowFlags::tenths_mask;
  nusa::Format format;
  format.set_tenths(to_tenths_value(static_cast<TenthsFormat>(tenths)));
  return format;
}

template <typename Setting>
void save(const char* path, Setting (*setting_of)(const ConfigReply&), const ConfigReply& reply) {
  try {
    write_data_to_nonvol(path, setting_of(reply));
  } catch (const std::exception& error) {
    nusa::log_error(tansy::cat("Unable to save the detected ", path, ": ", error.what()));
  }
}

}  // namespace

void save_found_settings(const ConfigReply& reply) {
  save(resource_path::frames, frames_of, reply);
  save(resource_path::dimming, dimming_of, reply);
  save(resource_path::font, font_of, reply);
  save(resource_path::format, format_of, reply);
}

}  // namespace pv5controller
