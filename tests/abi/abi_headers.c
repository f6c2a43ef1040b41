/* The host headers are C: this file proves they compile as C and gives the C view of a few
 * layouts for the C++ suite to compare with its own. */
#include <orvo_abi/orvo_abi.h>

size_t orvo_abi_c_entries_command(void) { return sizeof(vt_IZrCommand) / ZR_ENTRY_SIZE; }
size_t orvo_abi_c_loader_record_size(void) { return sizeof(ZrLoaderInfoRecord); }
size_t orvo_abi_c_text_hint_size(void) { return sizeof(ZrTextHint); }
