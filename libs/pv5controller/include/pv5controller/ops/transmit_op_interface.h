#pragma once

#include <pv5controller/records.h>

#include <cstdint>

namespace pv5controller {

/// The operations that can be pending, one bit each.
enum TransmitOpBit : std::uint32_t {
  BootloadModules = 0x1,
  DetectDisplays = 0x2,
  ConfigureModules = 0x4,
  UpdatePrices = 0x8,
  RunTest = 0x10,
  SendFontStyle = 0x20,
  SendDimming = 0x40,
  SendFrameConfig = 0x80,
  SendProductId = 0x100,
  GetRadioConfig = 0x200,
  SetRadioConfig = 0x400,
  GlobalReset = 0x800,
  PriceUpdateOk = 0x1000,  ///< Names no operation and is never set.
  GetModStatus = 0x2000,
  DisplayTestPattern = 0x4000,
  DimmingCalibration = 0x8000,
  UpdateRssiLeds = 0x10000,
  LoadFonts = 0x20000,
  PosPriceChange = 0x40000,
  SetRadioName = 0x80000,
  BlankDisplays = 0x100000,
  GetSingleModStatus = 0x200000,
};

/// The mask of pending operations, which any thread may read and change without a lock.
class ITransmitOpManager {
 public:
  virtual ~ITransmitOpManager() = default;

  /// True when any of the bits is set.
  [[nodiscard]] virtual bool op_set(std::uint32_t bits) = 0;
  [[nodiscard]] virtual bool any_op_set() = 0;

  /// Requests of one kind coalesce: setting a bit that is set changes nothing.
  virtual void set_op(std::uint32_t bits) = 0;
  virtual void clear_op(std::uint32_t bits) = 0;

  /// Announces a price that goes into the line's records and waits there for
  /// `sync_front_end_prices`. Until then, a product table that still has the line's old price does
  /// not undo it. Call this under the sign state lock, together with the change of the records.
  virtual void hold_price(std::size_t line, const data3_s& price) = 0;

  /// Announces that the POS has mapped the line to another product, in the POS record, and that
  /// the mapping waits for `sync_front_end_prices`. Until then, a product table that still names
  /// the line's old product does not undo it. Call this under the sign state lock, together with
  /// the change of the record.
  virtual void hold_mapping(std::size_t line) = 0;

  /// Rebuilds the product table from the line prices, stores it and publishes it; storing it is
  /// what sends the prices to the sign. A failure is logged and never thrown; while a price or a
  /// mapping is held, it asks for the price update, which tries the store again first.
  ///
  /// The pointers are to tables of `price_line_count` entries. Pass the live records and do not
  /// hold the sign state lock: each try takes it to copy them afresh.
  virtual void sync_front_end_prices(data3_s* prices, data3_s* display_prices,
                                     const PosConfig_s& config, const PosPriceUpdate_s& update,
                                     POSoffs_s* offsets) = 0;
};

}  // namespace pv5controller
