// The peak of the heap in use, counted by malloc and friends of this
// program (glibc), for the growth benchmarks.
#ifndef OSTREL_BENCH_HEAPPEAK_H
#define OSTREL_BENCH_HEAPPEAK_H

namespace HeapPeak {

/** Starts a new measurement: the peak becomes the bytes in use now. */
void reset();
/** The most bytes in use since the last reset, less those in use at it. */
long long peakSinceReset();

} // namespace HeapPeak

#endif
