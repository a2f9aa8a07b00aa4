#pragma once

#include <pv5controller/util/tenths_format.h>
#include <schema/Nusa.pb.h>

#include <string>

namespace nusa {

/// The 715-byte datagram with the name and the displayed price of the first 15 products, enabled
/// or not.
[[nodiscard]] std::string make_xpbr_packet(const PV5Products& table,
                                           pv5controller::TenthsFormat format);

}  // namespace nusa
