// The host's commands over the scene the user works in (the services' current SceneRuntime):
//
//   item.create TYPE name:NAME        a new item of a host or module type, then selected alone
//   select.item NAME mode:MODE        mode set (default), add, remove or toggle
//   item.channel CHANNEL VALUE        writes the channel of the selected items, or of item:NAME,
//                                     in the edit action at the current time; `value:?` shows
//                                     the evaluated values
//   channel.key CHANNEL VALUE         keys the channel at the current time (value: the channel's)
//   item.delete                       takes the selected items, or item:NAME, out of the scene
//   select.time TIME                  moves the scene's current time (seconds)
//   schematic.link GRAPH FROM TO      links item FROM to item TO in the graph, when the
//                                     graph's schematic connection allows it
//   schematic.unlink GRAPH FROM TO    takes that link out
//   simulation.run START END          steps the modifiers that simulate from START to END
//                                     seconds; `report:?` says what each stepped
#pragma once

#include <orvo/host_services.hpp>

#include <memory>

namespace orvo {

void addSceneCommands(const std::shared_ptr<HostServices> &services);

} // namespace orvo
