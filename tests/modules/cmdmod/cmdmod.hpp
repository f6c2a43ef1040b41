// The command test module's servers. Every kind of command argument, the enable tests, a
// notifier the commands report through, a popup, and servers declared by description.
//
//   "cmdmod.typed"     integer, float, string, boolean and a variable-type argument whose type
//                      "kind" decides; Execute writes what it read into "summary" and tells
//                      the "cmdmod.changed" notifiers; "scale" is enabled only with "flag" set
//   "cmdmod.selcount"  enabled only while a "mesh" item is selected; counts the selected meshes
//   "cmdmod.pick"      one popup-choice argument "layer" with three entries
//   "cmdmod.changed"   a notifier whose clients hear each execution of "cmdmod.typed"
//   "cmdmod.described" a command whose arguments come from a description
//   "cmdmod.tag"       a selection type with code "CTAG"
#pragma once

namespace cmdmod {

constexpr const char *kChangedNotifier = "cmdmod.changed";
constexpr unsigned kChangedEvent = 0x10;

void RegisterTypedCommand();
void RegisterSelectionCommands();

} // namespace cmdmod
