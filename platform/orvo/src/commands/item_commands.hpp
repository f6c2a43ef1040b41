// The host's item commands, run on the current scene:
//
//   item.create TYPE [name:NAME] [parent:ITEM]   a new item (module types too), then selected alone
//   select.item ITEM [mode:set|add|remove]       changes the item selection
//
// Items are named by their names. Failures (no scene, an unknown type or item) go into the
// command's message.
#pragma once

#include <orvo/host_services.hpp>

#include <memory>

namespace orvo {

constexpr const char *kItemCreateCommand = "item.create";
constexpr const char *kSelectItemCommand = "select.item";

// New command objects (IZrCommand and IZrAttributes) with one reference for the caller.
void *newItemCreateCommand(std::shared_ptr<HostServices> services);
void *newSelectItemCommand(std::shared_ptr<HostServices> services);

} // namespace orvo
