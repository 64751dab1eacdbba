#include "values/degree_table.h"

#include <algorithm>

namespace quelvarin {

namespace {

// std::lower_bound's answer within v[lo, hi): the first index whose value is
// not less than x, or hi. No branch depends on the comparisons, so a search
// among random entries costs no mispredicted jumps.
std::size_t LowerBound(const std::vector<double>& v, std::size_t lo, std::size_t hi, double x) {
    if (lo == hi) return lo;
    const double* base = v.data() + lo;
    std::size_t n = hi - lo;
    while (n > 1) {
        const std::size_t half = n / 2;
        // Arithmetic on the comparison, where a conditional would become a jump.
        base += static_cast<std::size_t>(base[half - 1] < x) * half;
        n -= half;
    }
    return static_cast<std::size_t>(base - v.data()) + static_cast<std::size_t>(*base < x);
}

// std::lower_bound over a non-decreasing table, searching only the bucket x
// falls in. Every value of an earlier bucket lies below x, and every value
// of a later one above it, because Bucket() never falls as x rises.
std::size_t LowerBound(const DegreeTable& table, double x) {
    const std::vector<double>& v = table.values;
    if (v.empty() || !(x > v.front())) return 0;  // not a number is less than nothing
    if (x > v.back()) return v.size();
    const std::size_t k = table.Bucket(x);
    return LowerBound(v, table.bucketStart[k], table.bucketStart[k + 1], x);
}

}  // namespace

void IndexBuckets(DegreeTable& table) {
    table.bucketStart.clear();
    const std::vector<double>& v = table.values;
    if (!table.nonDecreasing || v.size() < 2 || !(v.back() > v.front())) return;
    const std::size_t buckets = v.size();
    table.bucketScale = static_cast<double>(buckets) / (v.back() - v.front());
    table.bucketStart.assign(buckets + 1, v.size());
    // bucketStart[k]: the first index whose bucket is k or later.
    std::size_t k = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        for (const std::size_t b = table.Bucket(v[i]); k <= b; ++k) table.bucketStart[k] = i;
    }
}

DegreeSearch Search(const DegreeTable& table, double x, double limit) {
    const std::vector<double>& v = table.values;
    DegreeSearch found;
    if (table.nonDecreasing) {
        const std::size_t i = table.bucketStart.empty() ? LowerBound(v, 0, v.size(), x) : LowerBound(table, x);
        if (i < v.size() && v[i] == x) {
            found.match = i;
            return found;
        }
        if (i < v.size() && v[i] - x < limit) found.above = i;
        if (i > 0 && v[i - 1] - x > -limit) {
            // The earliest degree with that value; usually i - 1 itself.
            const std::size_t j = i - 1;
            found.below = j == 0 || v[j - 1] < v[j] ? j : LowerBound(v, 0, j, v[j]);
        }
        return found;
    }
    // Values that fall and rise again: one pass, keeping the closest as the scan does.
    double gapAbove = limit;
    double gapBelow = -limit;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == x) {
            found.match = i;
            return found;
        }
        const double d = v[i] - x;
        if (d < gapAbove && d > 0.0) {
            gapAbove = d;
            found.above = i;
        }
        if (d > gapBelow && d < 0.0) {
            gapBelow = d;
            found.below = i;
        }
    }
    return found;
}

}  // namespace quelvarin
