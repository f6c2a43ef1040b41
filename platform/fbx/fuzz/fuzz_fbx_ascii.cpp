// ASCII reader on arbitrary text, then write and read back what it accepted.
#include "document_fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_doc::readWriteRead(data, size, [](auto source) { return fbx::doc::readAsciiDocument(source); }, false);
    return 0;
}
