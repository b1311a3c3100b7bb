#pragma once

#include <QByteArray>

// What a child process measures of itself and how it tells the parent: one line
// "name value" on standard output per figure.

// CPU seconds this process has used so far, user and system, all threads.
double CpuSeconds();
// The largest resident memory of this process so far, in KiB.
long PeakResidentKiB();
// Seconds of the monotonic clock.
double MonotonicSeconds();
// Seconds since the parent started this process (it passes the start time in the
// environment); a negative number when it did not.
double SecondsSinceSpawn();
// The environment variable that carries the start time, in seconds of the monotonic clock.
inline constexpr const char* SpawnTimeVariable = "LANYE_BENCH_SPAWNED";

void Report(const char* name, double value);
