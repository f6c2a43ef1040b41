// The largest compressed array of the 34 MB mesh (its per-corner normals) inflated whole on one
// thread, then in parts on 1 to 8 threads of the import's worker pool; the bytes must match.
//
//   bench_fbx_inflate_parts [file.fbx]
#include "fbx/document/inflater.hpp"
#include "fbx/document/reader.hpp"
#include "util/worker_pool.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "measure.hpp"

using namespace fbx::doc;

namespace {

// The best array so far is passed down through the recursion and handed back, null until a first
// one is found. Size means compressed payload, not decoded bytes, and among equals the first one
// met wins. The answer points into the tree, so the document must outlive it.
const Value *largestDeflated(const Record &r, const Value *best)
{
    for (const Value &v : r.values())
        if (v.isArray() && v.storage() == ArrayStorage::Deflated && (!best || v.payload().size() > best->payload().size()))
            best = &v;
    for (const Record &c : r.children())
        best = largestDeflated(c, best);
    return best;
}

// Gathers in tree order, again as pointers into the document. The largest array is among them, and
// main skips it by comparing pointers.
void collectDeflated(const Record &r, std::vector<const Value *> &out)
{
    for (const Value &v : r.values())
        if (v.isArray() && v.storage() == ArrayStorage::Deflated)
            out.push_back(&v);
    for (const Record &c : r.children())
        collectDeflated(c, out);
}

// The import's own pool, so each run wakes threads that are already there.
InflateThreads threadsOf(fbx::util::WorkerPool &pool, unsigned parts)
{
    InflateThreads t;
    t.parts = parts;
    // The pool is captured by reference and must outlive the returned value. The number of parts
    // is independent of the pool's thread count, so there can be more parts than threads.
    t.run = [&pool](const std::function<void(unsigned)> &work) { pool.Run(work); };
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path path =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(ORVO_FIXTURES_DIR) / "blender/large_mesh_1m_tris.fbx";
    if (!std::filesystem::exists(path)) {
        std::printf("fixture missing: %s (skipped)\n", path.c_str());
        return 0;
    }
    ReadResult read = readDocumentFile(path);
    if (!read.document) {
        std::fprintf(stderr, "read failed\n");
        return 1;
    }
    const Value *v = largestDeflated(read.document->root(), nullptr);
    if (!v) {
        std::fprintf(stderr, "no compressed array\n");
        return 1;
    }
    const std::size_t bytes = v->decodedSize<std::byte>();
    // Both buffers are allocated and zero filled before any timing, so the first touch of their
    // memory is not charged to the inflater.
    std::vector<std::byte> whole(bytes), split(bytes);
    Inflater inflater;
    const double serial = bestSeconds([&] { return inflater.inflateExact(v->payload(), whole); }, 7);
    std::printf("largest stream: %.1f MB compressed, %.1f MB decoded\n", v->payload().size() / 1e6, bytes / 1e6);
    std::printf("whole, one thread: %.1f ms\n", serial * 1e3);
    // Each pair is parts, then threads. Eight parts on one thread show what cutting costs without
    // any parallel gain; 16 and 32 parts on eight threads show whether finer cuts help.
    for (auto [parts, threads] : {std::pair{8u, 1u}, {2u, 2u}, {4u, 4u}, {8u, 8u}, {16u, 8u}, {32u, 8u}}) {
        // Created outside the timed lambda, so starting the threads is not measured. The order of
        // declaration matters: the inflater is given a pointer to t, and t refers to the pool, so
        // they must be destroyed in reverse.
        fbx::util::WorkerPool pool(threads);
        const InflateThreads t = threadsOf(pool, parts);
        Inflater cut;
        cut.spreadOver(&t);
        const double s = bestSeconds([&] { return cut.inflateExact(v->payload(), split); }, 7);
        const bool same = std::memcmp(whole.data(), split.data(), bytes) == 0;
        // The factor is whole time over split time: 60 ms against 20 ms prints x3.00, and below 1
        // the split was slower. NOT SPLIT marks a row whose time does not come from inflating in
        // parts.
        std::printf("in %u parts on %u threads: %.1f ms (x%.2f of whole)%s%s\n", parts, threads, s * 1e3, serial / s,
                    cut.inflatedInParts() ? "" : ", NOT SPLIT", same ? "" : ", BYTES DIFFER");
    }
    // Where splitting starts to pay: every other stream of 1 MB or more, whole and in 8 parts.
    std::vector<const Value *> others;
    collectDeflated(read.document->root(), others);
    fbx::util::WorkerPool pool(8);
    const InflateThreads t = threadsOf(pool, 8);
    for (const Value *o : others) {
        // The limit is 1,048,576 bytes of compressed payload, so a 900,000 byte stream is left out
        // however much it decodes to.
        if (o == v || o->payload().size() < (std::size_t{1} << 20))
            continue;
        std::vector<std::byte> a(o->decodedSize<std::byte>()), b(a.size());
        // The first inflater is never given threads and serves as the baseline; the second borrows
        // the pool shared by all these streams.
        Inflater one, cut;
        cut.spreadOver(&t);
        const double w = bestSeconds([&] { return one.inflateExact(o->payload(), a); }, 7);
        const double c = bestSeconds([&] { return cut.inflateExact(o->payload(), b); }, 7);
        std::printf("stream of %.1f MB compressed, %.1f MB decoded: whole %.1f ms, in 8 parts on 8 threads %.1f ms%s\n",
                    o->payload().size() / 1e6, a.size() / 1e6, w * 1e3, c * 1e3, a == b ? "" : ", BYTES DIFFER");
    }
    return 0;
}
