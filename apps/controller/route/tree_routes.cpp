#include "route/tree_routes.h"

#include <pv5controller/log/log.h>
#include <pv5controller/tree/sign_tree.h>
#include <tansy/text.h>

#include "panel/devices.h"
#include "route/node_editor.h"

namespace nusa {
namespace {

using namespace pv5controller;
using pylon::Context;
using tansy::cat;

constexpr char all_displays[] = "ALL-DISPLAYS-BLANKING";

NodeList& nodes_of(ModsConfigured& tree) { return *tree.mutable_modsconfigured(); }
NodeList& nodes_of(ModsAvailable& tree) { return *tree.mutable_modsavailable(); }

template <typename Resource>
pylon::Status modify(Resource& resource, const ModifyChildTypeMsg& request,
                     const std::string& log_prefix) {
  const auto fail = [&](pylon::Status status, const std::string& reason) {
    log_error(log_prefix + ": " + reason);
    return status;
  };
  if (request.child_uuid().empty()) return fail(pylon::BadRequest, "child_uuid is required");
  if (request.parameter_name().empty()) {
    return fail(pylon::BadRequest, "parameter_name is required");
  }
  std::optional<std::string> refusal;
  try {
    resource.modify([&](auto& tree) { refusal = edit_node(nodes_of(tree), request); });
  } catch (const std::exception& error) {
    return fail(pylon::InternalServerError, cat("Exception - ", error.what()));
  }
  if (refusal) return fail(pylon::NotFound, *refusal);
  log_info(cat(log_prefix, ": Successfully modified ", request.parameter_name(), " for UUID ",
               request.child_uuid(), " to value: ", request.parameter_value()));
  return pylon::Ok;
}

/// Returns the number of modules that were found.
int copy_ext_statuses(const ModsConfigured& from, ModsConfigured& to) {
  const auto sources = modules_in(from.modsconfigured(), Reach::every_node);
  const auto targets = modules_in(nodes_of(to), Reach::every_node);
  int count = 0;
  // Backwards, so that the first of two with one UUID holds.
  for (auto source = sources.rbegin(); source != sources.rend(); ++source) {
    const Module& module = *source->module;
    const auto target = find_place(targets, module.uuid());
    if (module.uuid().empty() || !target) continue;
    target->module->clear_extstatus();
    if (module.has_extstatus()) *target->module->mutable_extstatus() = module.extstatus();
    ++count;
  }
  return count;
}

/// Those on a wired port or behind a client radio, even one that lacks its server.
std::vector<TreePlace> blankable_displays(ModsConfigured& tree) {
  auto places = displays_in(nodes_of(tree), Reach::every_node);
  std::erase_if(places, [](const TreePlace& place) {
    const auto& above = place.ancestors;
    if (above.size() == 1) return !above[0]->has_client() && !above[0]->has_direct();
    return above.size() != 2 || !above[0]->has_server() || !above[1]->has_client();
  });
  return places;
}

void store_blank_state(ModsConfiguredResource& resource, const std::string& uuid, bool blank) try {
  resource.modify([&](ModsConfigured& tree) {
    const auto place = find_place(blankable_displays(tree), uuid);
    if (place) return place->display->set_displayblanked(blank);
    log_warning("No Display found with UUID: " + uuid, LogDestination::file_and_console);
  });
} catch (const std::exception& error) {
  log_warning(
      cat("Failed to persist blank state for display with UUID: ", uuid, " (", error.what(), ")"),
      LogDestination::file_and_console);
}

}  // namespace

void ModifyModsConfiguredRoute::put_proto(Context& context, const ModifyChildTypeMsg& request) {
  context.reply.set_status(modify(*tree_, request, "ModifyModsConfigured"));
}

void ModifyModsAvailableRoute::put_proto(Context& context, const ModifyChildTypeMsg& request) {
  context.reply.set_status(modify(*tree_, request, "ModifyModsAvailable"));
}

void ModsConfiguredUpdateExtStatusRoute::put_proto(Context&, const ModsConfigured& request) try {
  int count = 0;
  tree_->modify([&](ModsConfigured& tree) { count = copy_ext_statuses(request, tree); });
  log_info(cat("Updated ", count, " module(s) via update_ext_status endpoint"),
           LogDestination::file_and_console);
} catch (const std::exception& error) {
  log_error(cat("Failed to update modules: ", error.what()), LogDestination::file_and_console);
  throw;
}

void SetBlankAllRoute::put_proto(Context& context, const BaseMsg& request) try {
  const bool blank = request.status();
  tree_->modify([blank](ModsConfigured& tree) {
    for (const TreePlace& place : blankable_displays(tree))
      place.display->set_displayblanked(blank);
  });
  panel::engine.configure_send_blank_display_transmit_ops(all_displays, blank, true);
  context.reply.set_status(pylon::Ok);
} catch (const std::exception&) {
  log_info("Display Blanking: Failed");
  context.reply.set_status(pylon::InternalServerError);
}

void BlankCommandRoute::put_proto(Context&, const BaseMsg& request) {
  const std::string& uuid = request.command();
  store_blank_state(*tree_, uuid, request.value() != 0);
  panel::engine.configure_send_blank_display_transmit_ops(uuid, request.value(), false);
  log_info("Setting blank state for display with UUID: " + uuid, LogDestination::ui);
}

}  // namespace nusa
