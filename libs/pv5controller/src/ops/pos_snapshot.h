#pragma once

#include <pv5controller/records.h>
#include <pv5controller/sign_state.h>

#include <algorithm>

namespace pv5controller {

/// The POS records and the offsets of one moment.
struct PosSnapshot {
  PosSnapshot(const PosConfig_s& live_config, const PosPriceUpdate_s& live_update,
              const POSoffs_s* live_offsets) {
    const auto lock = lock_sign_state();
    config = live_config;
    update = live_update;
    std::copy_n(live_offsets, offsets.size(), offsets.begin());
  }

  PosConfig_s config;
  PosPriceUpdate_s update;
  OffsetTable offsets;
};

}  // namespace pv5controller
