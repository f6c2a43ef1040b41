// Timing and peak memory for the benchmarks.
//
//   double s = bestSeconds([&] { return runOnce(); }, 3);        // -1 when a run answers false
//   long kb = peakKilobytes(argv[0], "ours", path);              // main must answer --child
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <type_traits>

// Best of `runs` timings; a run that answers nothing cannot fail.
template <class F> double bestSeconds(F &&f, int runs)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if constexpr (std::is_void_v<decltype(f())>)
            f();
        else if (!f())
            return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Peak resident memory of one import, in a fresh process (`self --child mode path`) so earlier
// runs do not count.
inline long peakKilobytes(const char *self, const char *mode, const char *path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, "--child", mode, path, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}
