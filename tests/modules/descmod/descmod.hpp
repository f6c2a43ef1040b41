// The described test module: one server of each kind declared by description, for the host.
//
//   "descmod.adder"     item type (package, super "locator") with the channels a, b, mode
//                       (add/multiply, 0 to 1), gain (0 to 10, enabled in multiply mode,
//                       depends on mode), source (an item whose out adds in), out and
//                       summary (an object: a text value "out=..."); its
//                       channel UI answers from the same description
//   "descmod.adderMod"  modifier: out = (a + b, or a * b times gain) + source's out, on every
//                       adder; a source that is gone fails the adder's binding
//   "descmod.compose"   command declared by description with an integer (1 to 10, default 3),
//                       a boolean, a float (at least 0.5), a text and a choice argument; it
//                       tells the "descmod.changed" notifiers, which refresh it
//   "descmod.nudge"     command declared by description, enabled while an adder is selected
//                       (item-type operator), adds "step" to the selected adders' a
//   "descmod.changed"   notifier declared by description
//   "descmod.pick"      popup choice command: one of "Red", "Green", "Blue"
//   "descmod.style"     command whose arguments are attributes over a structure: width (1 to
//                       10, clamped), shown, opacity (0 to 1, clamped), label; it reports the
//                       writes it saw
#pragma once

namespace descmod {

constexpr const char *kAdderType = "descmod.adder";
constexpr const char *kChangedNotifier = "descmod.changed";
constexpr int kChangedCode = 3;

void RegisterAdder();
void RegisterAdderModifier();
void RegisterPick();
void RegisterStyle();

} // namespace descmod
