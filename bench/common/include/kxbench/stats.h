// The benchmarks' summaries: a sample's nearest-rank percentile and median.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kxbench {

// p in [0, 1]; an empty sample gives 0.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

inline double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

}  // namespace kxbench
