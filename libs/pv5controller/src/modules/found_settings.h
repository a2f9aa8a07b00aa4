#pragma once

#include <r3700/replies.h>

namespace pv5controller {

/// Writes the frames, dimming, font and format of a module's valid configuration to the resources.
/// One that cannot be written is logged and left as it is.
void save_found_settings(const r3700::get_config_response_payload& reply);

}  // namespace pv5controller
