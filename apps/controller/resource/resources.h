// The sign's configuration: one class for each message that is kept in a file.
#pragma once

#include <pv5controller/util/directories.h>
#include <pv5controller/util/tenths_format.h>
#include <pylon/resources/proto_resource.h>
#include <schema/Network.pb.h>
#include <schema/Nusa.pb.h>

#include <functional>
#include <string>

#include "resource/status_masked_file_store.h"

namespace nusa {

inline constexpr std::uint32_t products_schema_version = 1;

/// The id of a price line that no POS product drives.
inline constexpr char no_product_id[] = "none";

/// A resource whose file is in one of the controller's directories.
template <typename T, DirsSection section = DirsSection::Persistent,
          typename Store = pylon::FileStore>
class SignResource : public pylon::ProtoResource<T, Store> {
  using Base = pylon::ProtoResource<T, Store>;

 public:
  [[nodiscard]] static std::filesystem::path path_of(const std::string& name) {
    return fileops::fileops_internal::FS_DIRSX<DirsModule::pv5, section>(name);
  }

 protected:
  SignResource(const std::string& name, typename Base::OnChange on_change = nullptr,
               const T& default_value = {}, typename Base::Validator validator = nullptr,
               pylon::Resource::Behavior behaviors = pylon::Resource::NoBehavior)
      : Base(path_of(name), behaviors, std::move(on_change), std::move(validator),
             [default_value] { return default_value; }) {}
};

struct DimmingResource : SignResource<Dimming> {
  DimmingResource(const std::string& name, OnChange on_change);
};

/// What the product table's check asks beyond the table.
struct PriceSources {
  /// The tenths format in which the sign shows the prices of a change.
  std::function<pv5controller::TenthsFormat()> tenths;
  /// True for a table that the controller itself is storing.
  std::function<bool(const PV5Products&)> is_own;
};

/// A change is refused when it brings a price that the sign, in the format of `tenths` and with the
/// point where the table's first line puts it, would not show as it is written. A table of the
/// controller's own is stored all the same, and each such price logged.
struct PV5ProductsResource : SignResource<PV5Products> {
  PV5ProductsResource(const std::string& name, OnChange on_change, PriceSources sources);
};

struct FontResource : SignResource<Font> {
  FontResource(const std::string& name, OnChange on_change);
};

/// Only the stored text is validated; refusing a change is left to the callback.
struct FormatResource : SignResource<Format> {
  FormatResource(const std::string& name, OnChange on_change);
  [[nodiscard]] static Format default_format();
};

struct FramesResource : SignResource<Frames> {
  FramesResource(const std::string& name, OnChange on_change);
};

/// A change sets the POS offsets.
struct ProductMappingPV3Resource : SignResource<ProductMappingPV3> {
  explicit ProductMappingPV3Resource(const std::string& name);
};

/// A change switches the POS protocol at once.
struct PosResource : SignResource<POS> {
  explicit PosResource(const std::string& name);
};

struct WifiResource : SignResource<Wifi> {
  explicit WifiResource(const std::string& name);
};

/// Accepts JSON fields that the tree does not define.
struct ModsConfiguredResource
    : SignResource<ModsConfigured, DirsSection::Persistent, StatusMaskedFileStore> {
  explicit ModsConfiguredResource(const std::string& name)
      : SignResource(name, nullptr, {}, nullptr, AcceptUnknownFields) {}
};

struct PendingModConfigurationResource : SignResource<PendingModConfiguration> {
  explicit PendingModConfigurationResource(const std::string& name) : SignResource(name) {}
};

struct ModsAvailableResource : SignResource<ModsAvailable> {
  explicit ModsAvailableResource(const std::string& name) : SignResource(name) {}
};

void log_stored_value(const google::protobuf::Message& value);

/// Starts empty, and only logs its changes.
template <typename T, DirsSection section>
struct LoggedResource : SignResource<T, section> {
  explicit LoggedResource(const std::string& name)
      : SignResource<T, section>(name, [](auto&, auto& value, auto&) {
          if (value) log_stored_value(*value);
        }) {}
};

using AppSettingsResource = LoggedResource<AppSettings, DirsSection::Persistent>;
using XPBRConfigurationResource = LoggedResource<XPBRConfiguration, DirsSection::Persistent>;
using CashCreditMsgResource = LoggedResource<CashCreditMsg, DirsSection::Configuration>;
using HwIdGroupsResource = LoggedResource<HwIdGroups, DirsSection::Configuration>;
using CabinetAssemblyConfigurationResource =
    LoggedResource<CabinetAssemblyConfigurations, DirsSection::Configuration>;

}  // namespace nusa
