/*
 * Reads the process's resource usage and the monotonic clock, and prints figures for the parent to
 * read.
 */
#include "Measure.h"

#include <QString>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

double Seconds(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

} // namespace

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A high-water mark: it does not fall when memory is released.
    return usage.ru_maxrss;
}

double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double SecondsSinceSpawn() {
    bool ok = false;
    const double spawned = qEnvironmentVariable(SpawnTimeVariable).toDouble(&ok);
    // The monotonic clock is shared by all processes, so the parent's reading can be subtracted
    // from this one. An unset or unreadable variable gives -1.
    return ok ? MonotonicSeconds() - spawned : -1;
}

void Report(const char* name, double value) {
    std::printf("%s %.6f\n", name, value);
    std::fflush(stdout);
}
