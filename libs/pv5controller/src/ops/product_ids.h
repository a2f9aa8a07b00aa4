// How each type of POS names the product of a line, in the product table and in its own record.
#pragma once

#include <pv5controller/records.h>
#include <schema/Nusa.pb.h>

#include <cstddef>

namespace pv5controller {

/// Makes the POS feed the line with the product that has this id; with the id "none", not at all.
void map_line_to_product(PosConfig_s& config, std::size_t line, const nusa::Product& product);

/// The reverse: sets the product's id, and the pay and service types where the POS has them. Those
/// that are empty afterwards become "1".
void identify_product(const PosConfig_s& config, std::size_t line, nusa::Product& product);

}  // namespace pv5controller
