// Document layer speed and memory on the 34 MB mesh: parsing (read plus decode of every array),
// writing with plain arrays, and Assimp reading the same file (no post-processing) in the same run.
// Peak memory is measured per phase in a fresh process (this program run with --peak <phase>).
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fbx/document/reader.hpp"
#include "fbx/document/writer.hpp"
#include "fbx/scene/fbx_buffer.hpp"

using namespace fbx::doc;

#include "measure.hpp"

namespace {

Document readOrDie(const std::filesystem::path &path)
{
    ReadResult read = readDocumentFile(path);
    if (!read.document) {
        std::fprintf(stderr, "read failed: %s\n", read.error->text().c_str());
        std::exit(1);
    }
    return std::move(*read.document);
}

void collectArrays(const Record &r, std::vector<const Value *> &out)
{
    for (const Value &v : r.values())
        if (v.isArray())
            out.push_back(&v);
    for (const Record &c : r.children())
        collectArrays(c, out);
}

// Reads the file and decodes every array into memory that stays held, sized first and not zero
// filled as the object layer decodes; answers the decoded bytes.
std::size_t readAndDecode(const std::filesystem::path &path)
{
    const Document doc = readOrDie(path);
    std::vector<const Value *> arrays;
    collectArrays(doc.root(), arrays);
    std::vector<fbx::FbxBuffer<std::byte>> decoded(arrays.size());
    Inflater inflater;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        decoded[i].resize(arrays[i]->decodedSize<std::byte>());
        if (auto s = arrays[i]->decodeInto(std::span<std::byte>(decoded[i]), inflater); !s) {
            std::fprintf(stderr, "decode failed: %s\n", s.error().text().c_str());
            std::exit(1);
        }
        bytes += decoded[i].size();
    }
    return bytes;
}

// Inflating alone, into memory already mapped: what no reader built on this inflater can go below.
class InflateOnly {
public:
    explicit InflateOnly(const Document &doc)
    {
        collectArrays(doc.root(), arrays_);
        for (const Value *v : arrays_)
            out_.emplace_back(v->storage() == ArrayStorage::Deflated ? v->decodedSize<std::byte>() : 0);
    }
    bool run()
    {
        for (std::size_t i = 0; i < arrays_.size(); ++i)
            if (!out_[i].empty() && !inflater_.inflateExact(arrays_[i]->payload(), out_[i]))
                return false;
        return true;
    }

private:
    std::vector<const Value *> arrays_;
    std::vector<std::vector<std::byte>> out_;
    Inflater inflater_;
};

void readWithAssimp(const std::filesystem::path &path)
{
    Assimp::Importer importer;
    if (!importer.ReadFile(path.string(), 0)) {
        std::fprintf(stderr, "assimp failed: %s\n", importer.GetErrorString());
        std::exit(1);
    }
}

// The same tree with every array decoded and every string owned, as the object layer hands a
// tree to the writer.
Record ownedCopy(const Record &r)
{
    Record out(std::string(r.name()));
    out.setBlock(r.isBlock());
    for (const Value &v : r.values()) {
        switch (v.type()) {
        case ValueType::Float64Array: out.values().push_back(Value::array(v.decode<double>().value())); break;
        case ValueType::Float32Array: out.values().push_back(Value::array(v.decode<float>().value())); break;
        case ValueType::Int64Array: out.values().push_back(Value::array(v.decode<std::int64_t>().value())); break;
        case ValueType::Int32Array: out.values().push_back(Value::array(v.decode<std::int32_t>().value())); break;
        case ValueType::BoolArray: case ValueType::ByteArray:
            out.values().push_back(Value::array(v.decode<std::uint8_t>().value()));
            break;
        default: out.values().push_back(v.detached()); break;
        }
    }
    for (const Record &c : r.children())
        out.add(ownedCopy(c));
    return out;
}

// Peak resident bytes of this program run again for one phase only.
long peakOfPhase(const char *self, const char *phase, const std::filesystem::path &path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(self, self, "--peak", phase, path.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage); // the largest child so far; phases run smallest first
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss * 1024L : -1;
}

int runPhase(const char *phase, const std::filesystem::path &path)
{
    if (std::strcmp(phase, "ours") == 0)
        readAndDecode(path);
    else if (std::strcmp(phase, "assimp") == 0)
        readWithAssimp(path);
    return 0;
}

const char *verdict(bool ok) { return ok ? "meets" : "MISSES"; }

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0)
        return runPhase(argv[2], argv[3]);
    const std::filesystem::path path =
        argc > 1 ? std::filesystem::path(argv[1])
                 : std::filesystem::path(ORVO_FIXTURES_DIR) / "blender" / "large_mesh_1m_tris.fbx";
    if (!std::filesystem::exists(path)) {
        std::printf("bench_fbx_document: %s not found, skipped\n", path.c_str());
        return 0;
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    const double fileMB = fileBytes / 1e6;
    constexpr int kRepeats = 5;

    // Peaks first, while this process is still small.
    const long emptyPeak = peakOfPhase(argv[0], "none", path);
    const long ourPeak = peakOfPhase(argv[0], "ours", path);
    const long assimpPeak = peakOfPhase(argv[0], "assimp", path);

    // Parse + decode and the inflater alone take turns, so a busy machine slows both alike. A first
    // untimed run of each keeps the cost of memory the process never touched before out of the rounds.
    std::size_t decodedBytes = readAndDecode(path);
    const Document inflated = readOrDie(path);
    InflateOnly inflater(inflated);
    if (!inflater.run()) {
        std::fprintf(stderr, "inflate failed\n");
        return 1;
    }
    double single = 1e30, inflateOnly = 1e30, lowRatio = 1e30, highRatio = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const double s = bestSeconds([&] { decodedBytes = readAndDecode(path); }, 1);
        const double inflate = bestSeconds([&] { inflater.run(); }, 1);
        single = std::min(single, s);
        inflateOnly = std::min(inflateOnly, inflate);
        lowRatio = std::min(lowRatio, s / inflate);
        highRatio = std::max(highRatio, s / inflate);
    }
    const double treeOnly = bestSeconds([&] { (void)readOrDie(path); }, kRepeats);
    const double assimp = bestSeconds([&] { readWithAssimp(path); }, 2);

    Document owned;
    {
        const Document doc = readOrDie(path);
        owned = Document(doc.version(), Encoding::Binary);
        owned.root() = ownedCopy(doc.root());
    }
    std::size_t writtenBytes = 0;
    const double write = bestSeconds(
        [&] { writtenBytes = writeDocument(owned, {Encoding::Binary, 7400, ArrayCompression::None})->size(); },
        kRepeats);

    const double singleMBs = fileMB / single;
    const double writeMBs = static_cast<double>(writtenBytes) / 1e6 / write;
    const double budget = (fileBytes + static_cast<double>(decodedBytes)) * 1.25;
    std::printf("file %s: %.1f MB, arrays decode to %.1f MB\n", path.filename().c_str(), fileMB,
                static_cast<double>(decodedBytes) / 1e6);
    std::printf("parse + decode, 1 thread:   %7.1f ms  %7.1f MB/s  (target 200 MB/s: %s, x%.2f)\n", single * 1e3,
                singleMBs, verdict(singleMBs >= 200), singleMBs / 200);
    std::printf("parse, arrays left encoded: %7.1f ms  %7.1f MB/s\n", treeOnly * 1e3, fileMB / treeOnly);
    std::printf("inflate only, memory mapped:%7.1f ms  %7.1f MB/s  (parse + decode takes x%.2f of it; "
                "x%.2f to x%.2f by round)\n",
                inflateOnly * 1e3, fileMB / inflateOnly, single / inflateOnly, lowRatio, highRatio);
    std::printf("write, plain arrays:        %7.1f ms  %7.1f MB/s  (target 300 MB/s: %s, x%.2f)\n", write * 1e3,
                writeMBs, verdict(writeMBs >= 300), writeMBs / 300);
    std::printf("assimp ReadFile, no steps:  %7.1f ms  (parse + decode on 1 thread is x%.2f faster)\n", assimp * 1e3,
                assimp / single);
    std::printf("peak memory, 1 thread: ours %.1f MB (file + arrays + 25%% = %.1f MB: %s), assimp %.1f MB "
                "(ours x%.2f of it), empty process %.1f MB\n",
                ourPeak / 1e6, budget / 1e6, verdict(ourPeak <= budget), assimpPeak / 1e6,
                static_cast<double>(ourPeak) / static_cast<double>(assimpPeak), emptyPeak / 1e6);
    return 0;
}
