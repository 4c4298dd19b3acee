/*
 * Checks values read from outside against limits and logs one line for each that is out. The two
 * bound functions return the nearest end, while report() only logs and leaves the outcome to its
 * caller.
 */
#include "base/ReadLimits.h"

#include <cmath>
#include <cstdio>

#include "base/PlatformLog.h"

namespace limits {

long long bound(const std::string& file, const char* what, long long value, long long low, long long high) {
    if (value >= low && value <= high) return value;
    const long long used = value < low ? low : high;
    char line[512];
    // The file name is cut to 300 bytes so that a long path leaves room for the numbers.
    std::snprintf(line, sizeof(line), "%.300s: %s %lld is out of [%lld, %lld], %lld used", file.c_str(), what, value,
                  low, high, used);
    platform::Log::write(line);
    return used;
}

double boundFloat(const std::string& file, const char* what, double value, double low, double high) {
    if (value >= low && value <= high) return value;
    // NaN fails the range test above and is given the low end.
    const double used = std::isnan(value) || value < low ? low : high;
    char line[512];
    std::snprintf(line, sizeof(line), "%.300s: %s %g is out of [%g, %g], %g used", file.c_str(), what, value, low,
                  high, used);
    platform::Log::write(line);
    return used;
}

void report(const std::string& file, const char* what, long long value, long long limit, const char* outcome) {
    char line[512];
    std::snprintf(line, sizeof(line), "%.300s: %s %lld is more than %lld, %s", file.c_str(), what, value, limit,
                  outcome);
    platform::Log::write(line);
}

} // namespace limits
