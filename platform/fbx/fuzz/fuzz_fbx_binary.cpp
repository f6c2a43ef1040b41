// Binary reader on arbitrary bytes, then write what it accepted in both encodings and read it back.
#include "document_fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto read = [](auto source) { return fbx::doc::readBinaryDocument(source, fuzz_doc::kLimits); };
    fuzz_doc::readWriteRead(data, size, read);
    return 0;
}
