#pragma once

#include <pv5controller/ports/comm_option.h>
#include <pv5controller/ports/timer.h>
#include <pv5controller/pos/framing.h>
#include <pv5controller/pos/messages.h>
#include <pv5controller/records.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

namespace nusa {
class PV5Products;
}

namespace pylon {
class Publisher;
}

namespace pv5controller {

class IGpioInterface;
class ILCDDisplay;
class ISerialComm;
class ITransmitOpManager;
class R3700Manager;

/// The link to the station's point-of-sale system.
///
/// The monitor thread frames the received bytes and hands one packet at a time to the front-panel
/// thread, which turns it into line prices and answers it in `NewPOSPricesReady`. Calls take the
/// sign state lock themselves; those that can send or set the port up must be made without it.
class POSInterface {
 public:
  using RxHandler = std::function<void(std::uint8_t)>;
  /// The per-line offset bytes of the EEPROM image.
  using LineFlags = std::span<std::uint8_t, price_line_count>;

  /// Takes the two version characters that AutoGas and Sapphire are told.
  POSInterface(std::uint8_t version_major, std::uint8_t version_minor);

  // Wiring, before the monitor starts. A setter refuses an empty pointer.

  bool setGPIOInterface(std::shared_ptr<IGpioInterface> gpio);
  bool setLCDInterface(std::shared_ptr<ILCDDisplay> lcd);
  bool setPublisher(std::shared_ptr<pylon::Publisher> publisher);
  bool setSerialCommInterface(std::shared_ptr<ISerialComm> serial);
  bool init(std::shared_ptr<IGpioInterface> gpio, std::shared_ptr<ILCDDisplay> lcd,
            std::shared_ptr<pylon::Publisher> publisher, std::shared_ptr<ISerialComm> serial);

  /// The link can outlive the messaging subsystem. Call this once the monitor has ended.
  void release_publisher() { publisher_.reset(); }

  // Configuration.

  /// Repairs `cfg` in place and logs what it replaces. True when nothing had to be.
  bool ValidNVPOSConfig(PosConfig_s& cfg) const;

  /// Repairs and adopts `cfg`, sets the port up for its type and takes the offsets from the
  /// products. When the type is invalid it resets `cfg`, clears `lineFlags` and returns false.
  bool init(const nusa::PV5Products& products, PosConfig_s& cfg, LineFlags lineFlags);

  /// Switches to a POS type with its default line set-up, unless it is in use already, and lets
  /// the POS feed the lines of the enabled products. `cfg` is normally `config`. Returns false for
  /// an invalid type. Changes nothing and throws when the stored product table does not parse.
  bool setPOSMode(std::uint8_t posType, const std::shared_ptr<R3700Manager>& manager,
                  PosConfig_s& cfg, LineFlags lineFlags);

  /// Sets the port's speed and installs the receive handler. Type 0 leaves both as they are.
  void SetPOSParameters(std::uint8_t posType);
  bool SetPOSRxFunc(RxHandler handler);

  /// The default record for a POS type.
  [[nodiscard]] const PosConfig_s& defaults_for(std::uint8_t posType) const;

  // The monitor thread.

  /// Receives until `stop` returns non-zero or the program stops. On a silent line `stop` is asked
  /// every five seconds.
  void monitor(const std::function<unsigned int()>& stop);

  /// One pass of `monitor`: waits for the last packet to be taken or for input, and feeds the
  /// input to the receive handler up to the byte that completes the next packet.
  void read_bytes();

  void POSRxIntGSite(std::uint8_t byte);
  void POSRxIntAllied(std::uint8_t byte);
  void POSRxIntPAM1000(std::uint8_t byte);
  void POSRxIntAutoGas(std::uint8_t byte);
  void POSRxIntSapphire(std::uint8_t byte);
  void POSRxIntQuv(std::uint8_t byte);
  void POSRxIntWebAPI(std::uint8_t byte);

  // The front-panel thread.

  /// Sends the next Allied price request or Generic poll when one is due.
  void PollForPOSPrices();

  /// Processes and answers the waiting packet. Returns true, having requested the price update,
  /// when a batch of prices is complete; the caller then takes them from `priceUpdate`. Both
  /// tables have `price_line_count` records.
  bool NewPOSPricesReady(ITransmitOpManager& ops, data3_s* currentPrices, data3_s* newPrices,
                         SolviConfig_s& dimming);

  /// The same at a stop, once the monitor has ended: the batch is complete without waiting for the
  /// POS to fall quiet, since a POS does not send again what was acknowledged.
  bool TakeLastPOSPrices(ITransmitOpManager& ops, data3_s* currentPrices, data3_s* newPrices,
                         SolviConfig_s& dimming);

  /// Sends the sign-on when the POS type is Allied.
  void AlliedSignOn();

  /// Shows the link's state in the last place of the LCD, and ends the Allied start-up.
  void POSLCDUpdate();
  void LcdShowPOSLineSetup(const std::string& text, std::uint8_t line);

  // What the POS has taken over from the operator.

  void ClearPOSCtrl();
  void SetDimmingPOSControlled();
  void SetLineMappingPOSControlled(std::uint8_t line);
  [[nodiscard]] bool dimming_is_pos_mapped() const;
  [[nodiscard]] bool line_is_pos_mapped(std::uint8_t line) const;
  [[nodiscard]] static std::uint16_t POSMappingBit(std::uint8_t line);

  [[nodiscard]] static bool ValidPriceType(std::uint8_t type);
  [[nodiscard]] static bool ValidPriceType(std::uint8_t type, std::uint8_t posType);

  /// Reads at most `limit` characters, up to a non-zero `terminator`, skipping spaces. Any other
  /// character that is no hexadecimal digit makes the result 0.
  [[nodiscard]] static std::uint16_t ASCII2Int(std::string_view text, std::uint8_t base,
                                               std::uint8_t limit, std::uint8_t terminator);

  /// The decimal digits of `value`, and none at all for 0.
  [[nodiscard]] static std::string Int2ASCII(std::uint16_t value);

  /// Given its descriptor before the monitor starts. With a negative one the link idles.
  comm_option port;

  const PosConfig_s defaultConfig;
  const PosConfig_s defaultConfigNumbered;  ///< For AutoGas, Sapphire and Generic.

  // Guarded by the sign state lock.
  PosConfig_s config;
  PosPriceUpdate_s priceUpdate;
  OffsetTable offsets{};

  /// Set when the POS has changed the intensity; the front panel clears it and applies the change.
  std::atomic<bool> dimmingFromPos = false;

 private:
  /// What the commands of the Generic protocol act on.
  struct Sign {
    ITransmitOpManager& ops;
    data3_s* current_prices;
    data3_s* new_prices;
    SolviConfig_s& dimming;
  };

  struct Receiver {
    std::uint8_t pos_type = pos_type::manual;
    GSiteFramer gsite;
    AlliedFramer allied;
    Pam1000Framer pam1000;
    AutoGasFramer autogas;
    SapphireFramer sapphire;
    GenericFramer generic;
    std::deque<std::uint8_t> unfed;
    std::optional<PosPacket> packet;
  };

  /// What follows the echo in an answer of the Generic protocol; none refuses the message.
  using GenericAnswer = std::optional<std::string>;

  // These expect the sign state lock to be held.
  bool adopt_config(const nusa::PV5Products& products, PosConfig_s& cfg, LineFlags lineFlags);
  void start_protocol(std::uint8_t type);
  void follow_pos_type();
  void load_offsets(const nusa::PV5Products& products);
  void follow_products(const nusa::PV5Products& products);

  void set_control_lines(std::uint8_t type) const;

  [[nodiscard]] bool wait_until_packet_taken();
  void read_port();
  void pause_after_failure();
  bool feed_next_byte();
  void receive(const std::function<FramerResult()>& feed);

  void pos_packet_tx(const PosFrame& frame);
  void pos_tx_byte_and_wait_for_tx_complete(std::uint8_t byte);
  void DoAlliedTx(std::string_view message);
  void DoAutoGasTx(std::string_view message);
  void DoSapphireTx(std::string_view message);
  void DoQuvTx(std::string_view message);
  [[nodiscard]] std::string publish_traffic(std::span<const std::uint8_t> bytes, bool transmit);

  void take_packet(const Sign& sign);
  void process_packet(const PosPacket& packet, std::uint8_t type, const Sign& sign);
  bool ReadPOSPriceData(const PosPacket& packet, std::uint8_t type);
  bool update_price_data(std::optional<PosPrice> (*decode)(const PosPacket&, data3_s),
                         const PosPacket& packet);
  bool UpdateGSitePriceData(const PosPacket& packet);
  bool UpdateAlliedPriceData(const PosPacket& packet);
  bool UpdatePAM1000PriceData(const PosPacket& packet);
  bool UpdateAutoGasPriceData(const PosPacket& packet);
  bool UpdateSapphirePriceData(const PosPacket& packet);
  bool UpdateQuvPriceData(const PosPacket& packet);
  void apply_received_price(std::uint8_t type);
  [[nodiscard]] std::vector<std::size_t> matching_lines() const;
  [[nodiscard]] bool PriceTypeMatch(std::size_t line) const;
  bool take_price(std::size_t line);
  bool close_batch(ITransmitOpManager& ops, bool at_once);
  bool take_due_poll();

  void ProcessAlliedPacket(const PosPacket& packet);
  void poll_allied();
  [[nodiscard]] std::optional<std::uint8_t> next_allied_line();
  bool RequestAlliedPrices(std::uint8_t line);

  [[nodiscard]] bool AutoGasValidSignNum(const PosPacket& packet) const;
  void ProcessAutoGasPacket(const PosPacket& packet, const data3_s* currentPrices);
  void answer_autogas_status(const PosPacket& packet, const data3_s* currentPrices);

  void ProcessSapphirePacket(const PosPacket& packet);

  void poll_generic();
  void ProcessQuvPacket(const PosPacket& packet, bool price_taken, const Sign& sign);
  GenericAnswer run_generic_command(const GenericMessage& message, const Sign& sign);
  GenericAnswer map_generic_line(const GenericMessage& message, const Sign& sign);
  GenericAnswer blank_all_lines(const Sign& sign);
  bool QuvCmndSetIntensity(const GenericMessage& message, SolviConfig_s& dimming);

  const char version_major_;
  const char version_minor_;
  std::shared_ptr<IGpioInterface> gpio_;
  std::shared_ptr<ILCDDisplay> lcd_;
  std::shared_ptr<pylon::Publisher> publisher_;
  std::shared_ptr<ISerialComm> serial_;

  // Guarded by the sign state lock.
  RxHandler rx_func_;
  Receiver receiver_;
  Timer quiet_timer_;
  Timer poll_timer_;
  Timer cycle_timer_;

  std::condition_variable_any packet_taken_;
  std::mutex transmit_mutex_;
  std::atomic<std::uint16_t> pos_ctrl_ = 0;
  std::atomic<bool> log_next_poll_ = true;
  bool port_failing_ = false;  // Monitor thread only.
};

}  // namespace pv5controller
