// What the device library tells the user interface, and where.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace pylon {
class Publisher;
}

namespace nusa {
class ErrorReporter;
}

namespace pv5controller {

namespace topic {
inline constexpr char addressing_status[] = "/event/addressingStatus";
inline constexpr char app_status[] = "/event/appStatusUpdate";
inline constexpr char bootloading_status[] = "/event/bootloadingStatus";
inline constexpr char client_status[] = "/event/clientStatusUpdate";
inline constexpr char config_status[] = "/event/configStatus";
inline constexpr char get_radio_config[] = "/event/getRadioConfigStatus";
inline constexpr char log_update[] = "/event/logUpdate";
inline constexpr char mod_status_display[] = "/event/modStatusDisplay";
inline constexpr char network_price_status[] = "/event/networkPriceUpdateStatus";
inline constexpr char network_status[] = "/event/networkStatus";
inline constexpr char pos_data[] = "/event/posData";
inline constexpr char price_change_status[] = "/event/priceChangeStatus";
inline constexpr char products[] = "/event/pv5_products";
inline constexpr char radio_detection_status[] = "/event/radioDetectionStatus";
inline constexpr char set_radio_config[] = "/event/setRadioConfigStatus";
inline constexpr char test_update[] = "/event/testUpdate";
}  // namespace topic

/// Does nothing without a publisher. A failure is logged, and never ends the work it reports on.
void publish_event(const std::shared_ptr<pylon::Publisher>& publisher, std::string_view topic,
                   const google::protobuf::Message& event);

/// The same for a `nusa::Err`, which reports progress and success as well as failure.
void publish_report(const std::shared_ptr<pylon::Publisher>& publisher, std::string_view topic,
                    int code, const std::string& description);

/// Tells the user interface the application states as they stand, after one has changed.
void publish_app_states(const std::shared_ptr<pylon::Publisher>& publisher,
                        nusa::ErrorReporter& reporter);

}  // namespace pv5controller
