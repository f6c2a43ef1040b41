/*
 * Runs the queued decode jobs on several threads and returns one status. The jobs are moved out of
 * the batch, sorted by weight and handed out through an atomic counter, with the calling thread
 * working beside the pool. A failure does not stop the other jobs.
 */
#include "fbx/document/array_batch.hpp"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <thread>

namespace fbx::doc {

Status ArrayBatch::run(unsigned threads)
{
    std::vector<Job> jobs = std::move(jobs_);
    jobs_.clear();
    std::vector<std::size_t> order(jobs.size());
    std::iota(order.begin(), order.end(), 0);
    // Largest first, so one big array does not start last and leave the other threads idle.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return jobs[a].weight > jobs[b].weight; });

    std::vector<std::optional<Status>> results(jobs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < order.size();)
            results[order[i]] = jobs[order[i]].decode();
    };
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than jobs; an empty batch gives 0, and the loop below starts none.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, jobs.size()));
    {
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
    } // joins
    // Results are in queue order, so the error returned does not depend on thread timing.
    for (const auto &r : results)
        if (r && !*r)
            return *r;
    return {};
}

} // namespace fbx::doc
