#pragma once
// What the benchmarks share: a count of every heap allocation of the process (include this header
// in exactly one source file of a benchmark program: it replaces the global operator new), the
// smoke switch the test run uses, and percentiles of samples.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace bench {
inline std::atomic<long long>& allocationCount() {
    static std::atomic<long long> count{0};
    return count;
}
inline long long allocations() { return allocationCount().load(std::memory_order_relaxed); }

// The test run starts every benchmark once with BENCH_SMOKE set, to see that it still runs and
// measures something; long runs are cut short then. No figure of a smoke run means anything.
inline bool smoke() {
    static const bool on = std::getenv("BENCH_SMOKE") != nullptr;
    return on;
}
template <class T>
T smokeOr(T smokeValue, T fullValue) {
    return smoke() ? smokeValue : fullValue;
}

// A benchmark whose scene came out empty measures nothing: the program ends with a failure.
inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::exit(2);
}

// The sample at fraction `q` (0.5 the median) of the sorted samples.
inline double percentile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(at), samples.end());
    return samples[at];
}
} // namespace bench

void* operator new(std::size_t size) {
    bench::allocationCount().fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The no-throw forms too: every form that the deletes below may see must come from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    bench::allocationCount().fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Over-aligned objects (and the pool slabs they come from) count too.
void* operator new(std::size_t size, std::align_val_t align) {
    bench::allocationCount().fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return operator new(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
    return operator new(size, align, tag);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
