// Adds the selection types a module serves to the host's selection store.
#pragma once

#include <orvo/host.hpp>

namespace orvo {

// Each server whose first interface is IZrSelectionType becomes a type under its name and the
// code of its tag "selType.codeID4"; one the store cannot take is noted in the event log.
void addModuleSelectionTypes(HostServices &services, const LoadedModule &module);

// The four-letter code of a text: first character in the high byte, short texts padded with
// blanks; 0 for an empty text or one longer than four.
uint32_t fourLetterCode(std::string_view text);

} // namespace orvo
