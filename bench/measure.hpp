// Timing and peak memory for the benchmarks.
//
//   double s = bestSeconds([&] { return runOnce(); }, 3);        // -1 when a run answers false
//   ChildRun run = runChild(argv[0], "ours", path);              // main must answer --child
//   if (isChild(argc, argv)) return runChildSide(argv[2], makeOurs, makeTheirs);
//   ImportComparison c = compareImports(argv[0], path, 5, importOurs, importTheirs);
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A rusage time in seconds.
inline double cpuSeconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// While it lives, this process runs on one CPU only: the FBX component's default thread count
// follows the CPUs a process may use, so imports then decode on the caller's thread alone.
class PinnedToOneCpu {
public:
    PinnedToOneCpu()
    {
        pinned_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
        if (!pinned_)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedToOneCpu()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof saved_, &saved_);
    }
    PinnedToOneCpu(const PinnedToOneCpu &) = delete;
    PinnedToOneCpu &operator=(const PinnedToOneCpu &) = delete;

private:
    cpu_set_t saved_;
    bool pinned_ = false;
};

// The CPUs this process may run on, which is the FBX component's default thread count up to 8.
inline int usableCpus()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// This process's peak resident memory in kB (-1 when unknown). Unlike the rusage of a child,
// it does not count what the parent held when it forked.
inline long peakKilobytes()
{
    long kb = -1;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(status);
    }
    return kb;
}

// The child side of runChild: one import, timed, its seconds and peak memory printed for the
// parent.
template <class F> int reportOneRun(F &&importOnce)
{
    bool ok = false;
    const double seconds = bestSeconds([&] { ok = importOnce(); }, 1);
    std::printf("%.6f %ld\n", seconds, peakKilobytes());
    return ok ? 0 : 1;
}

// One import in a fresh process (`self --child mode path`), as a user's single run has it: its
// peak resident memory, and the seconds the child prints for the import itself (-1 when it
// prints none).
struct ChildRun {
    long kilobytes = -1;
    double seconds = -1;
};

inline ChildRun runChild(const char *self, const char *mode, const char *path)
{
    ChildRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self, self, "--child", mode, path, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char text[64] = {};
    std::size_t got = 0;
    for (ssize_t n; got + 1 < sizeof text && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;)
        got += static_cast<std::size_t>(n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.kilobytes = usage.ru_maxrss;
    if (got > 0) {
        char *end = nullptr;
        run.seconds = std::strtod(text, &end);
        if (const long kb = std::strtol(end, nullptr, 10); kb > 0)
            run.kilobytes = kb;
    }
    return run;
}

// Whether main was started by runChild: `self --child ours|assimp path`.
inline bool isChild(int argc, char **argv) { return argc == 4 && std::strcmp(argv[1], "--child") == 0; }

// The child side: one timed run of the side `mode` names. Each maker sets its side up outside
// the timing (a host to load into, a scene to save) and answers the run itself, a callable
// answering whether it worked.
template <class MakeOurs, class MakeTheirs>
int runChildSide(const char *mode, MakeOurs &&makeOurs, MakeTheirs &&makeTheirs)
{
    if (std::strcmp(mode, "assimp") == 0) {
        auto run = makeTheirs();
        return reportOneRun(run);
    }
    auto run = makeOurs();
    return reportOneRun(run);
}

// Each side's first run, in a fresh process of its own.
struct FirstRuns {
    ChildRun ours, assimp;
    bool ok() const { return ours.seconds >= 0 && assimp.seconds >= 0; }
    double ratio() const { return assimp.seconds / ours.seconds; }
    double memoryRatio() const { return double(ours.kilobytes) / double(assimp.kilobytes); }
};

inline FirstRuns runFirstRuns(const char *self, const char *path)
{
    FirstRuns runs;
    runs.ours = runChild(self, "ours", path);
    runs.assimp = runChild(self, "assimp", path);
    return runs;
}

// One import compared with Assimp's read of the same file, in the same run: each side's first
// run in a fresh process, the best of `runs` repeated runs in this one, and ours once more on
// one CPU, first and repeated.
struct ImportComparison {
    int threads = 1;
    FirstRuns first;
    double ours = -1, assimp = -1;
    ChildRun oneFirst;
    double one = -1;

    bool ok() const
    {
        return first.ok() && first.ours.kilobytes >= 0 && first.assimp.kilobytes >= 0 && ours >= 0 && assimp >= 0 &&
               oneFirst.seconds >= 0 && one >= 0;
    }
    // Prints the ratios for the thread count and for one thread; `what` names our side.
    void print(const char *what, double target, int runs) const
    {
        std::printf("%s, %d threads, repeated (best of %d): %.3f s, Assimp (no post-processing): %.3f s, speed ratio "
                    "%.2fx (target >= %g)\n",
                    what, threads, runs, ours, assimp, assimp / ours, target);
        std::printf("%s, %d threads, first in a fresh process: %.3f s, Assimp: %.3f s, speed ratio %.2fx (target >= %g)\n",
                    what, threads, first.ours.seconds, first.assimp.seconds, first.ratio(), target);
        std::printf("%s, 1 thread, repeated: %.3f s, speed ratio %.2fx; first: %.3f s, speed ratio %.2fx\n", what, one,
                    assimp / one, oneFirst.seconds, first.assimp.seconds / oneFirst.seconds);
    }
};

// `ours` and `theirs` answer whether one import worked; the children are `self --child ours|assimp
// path`, so main must answer isChild first.
template <class Ours, class Theirs>
ImportComparison compareImports(const char *self, const char *path, int runs, Ours &&ours, Theirs &&theirs)
{
    ImportComparison c;
    c.threads = std::min(usableCpus(), 8);
    c.first = runFirstRuns(self, path);
    c.ours = bestSeconds(ours, runs);
    c.assimp = bestSeconds(theirs, runs);
    PinnedToOneCpu pin;
    c.oneFirst = runChild(self, "ours", path);
    c.one = bestSeconds(ours, runs);
    return c;
}
