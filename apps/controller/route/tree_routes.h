// The routes that change a stored sign tree in place, each in one step under the resource's mutex.
#pragma once

#include "resource/resources.h"
#include "route/command_route.h"

namespace nusa {

/// Sets one field of one node. An unknown node, field or value is answered with 404.
class ModifyModsConfiguredRoute : public CommandRoute<ModifyChildTypeMsg> {
 public:
  explicit ModifyModsConfiguredRoute(std::shared_ptr<ModsConfiguredResource> tree)
      : CommandRoute("modify_mods_configured", "put", "/mods_configured/modify"),
        tree_(std::move(tree)) {}

 private:
  void put_proto(pylon::Context& context, const ModifyChildTypeMsg& request) override;

  std::shared_ptr<ModsConfiguredResource> tree_;
};

/// The same for the tree that detection found.
class ModifyModsAvailableRoute : public CommandRoute<ModifyChildTypeMsg> {
 public:
  explicit ModifyModsAvailableRoute(std::shared_ptr<ModsAvailableResource> tree)
      : CommandRoute("modify_mods_available", "put", "/mods_available/modify"),
        tree_(std::move(tree)) {}

 private:
  void put_proto(pylon::Context& context, const ModifyChildTypeMsg& request) override;

  std::shared_ptr<ModsAvailableResource> tree_;
};

/// Stores the status of each module of the request's tree in the module of that UUID.
class ModsConfiguredUpdateExtStatusRoute : public CommandRoute<ModsConfigured> {
 public:
  explicit ModsConfiguredUpdateExtStatusRoute(std::shared_ptr<ModsConfiguredResource> tree)
      : CommandRoute("mods_configured_update_ext_status", "put",
                     "/mods_configured/update_ext_status"),
        tree_(std::move(tree)) {}

 private:
  void put_proto(pylon::Context& context, const ModsConfigured& request) override;

  std::shared_ptr<ModsConfiguredResource> tree_;
};

/// The status says whether every display is to be blank.
class SetBlankAllRoute : public CommandRoute<BaseMsg> {
 public:
  explicit SetBlankAllRoute(std::shared_ptr<ModsConfiguredResource> tree)
      : CommandRoute("set_blank_all", "put", "/set_blank_all"), tree_(std::move(tree)) {}

 private:
  void put_proto(pylon::Context& context, const BaseMsg& request) override;

  std::shared_ptr<ModsConfiguredResource> tree_;
};

/// The command is a display's UUID, and a value other than 0 blanks it. Always succeeds.
class BlankCommandRoute : public CommandRoute<BaseMsg> {
 public:
  explicit BlankCommandRoute(std::shared_ptr<ModsConfiguredResource> tree)
      : CommandRoute("blank", "put", "/blank"), tree_(std::move(tree)) {}

 private:
  void put_proto(pylon::Context& context, const BaseMsg& request) override;

  std::shared_ptr<ModsConfiguredResource> tree_;
};

}  // namespace nusa
