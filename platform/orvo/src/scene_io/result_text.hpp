// How load and save messages write a result code.
#pragma once

#include <orvo_abi/result.h>

#include <string>

namespace orvo {

// "0x80000000".
std::string resultText(ZrResult code);

} // namespace orvo
