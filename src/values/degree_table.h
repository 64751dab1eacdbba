// A whole-degree table of a rising reference function, and the search that
// finds in it what a degree-by-degree scan would: the first exact match, or
// the two brackets of an entry.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "values/step.h"

namespace quelvarin {

struct DegreeTable {
    int first = 0;               // the degree of values[0]
    std::vector<double> values;  // one per whole degree, upward
    bool nonDecreasing = true;
    // Where a search of a non-decreasing table starts and ends: the values
    // split into equal spans by Bucket(), and the first index of each span.
    std::vector<std::size_t> bucketStart;
    double bucketScale = 0.0;

    int degree(std::size_t i) const { return first + static_cast<int>(i); }
    // Never falls as x rises (a difference, a product by a positive number
    // and a truncation each keep the order), for values.front() <= x.
    std::size_t Bucket(double x) const {
        const auto k = static_cast<std::size_t>((x - values.front()) * bucketScale);
        return k < bucketStart.size() - 1 ? k : bucketStart.size() - 2;
    }
};

// Sets the table's buckets: called once its values are in place.
void IndexBuckets(DegreeTable& table);

// Builds the table of `value(t)` for t = first .. last.
template <typename Value>
DegreeTable Tabulate(int first, int last, Value value) {
    DegreeTable table;
    table.first = first;
    table.values.reserve(static_cast<std::size_t>(last - first) + 1);
    for (int t = first; t <= last; ++t) table.values.push_back(value(t));
    for (std::size_t i = 1; i < table.values.size(); ++i) {
        if (table.values[i] < table.values[i - 1]) table.nonDecreasing = false;
    }
    IndexBuckets(table);
    return table;
}

struct DegreeSearch {
    std::optional<std::size_t> match;  // the first degree whose value equals x
    std::optional<std::size_t> above;  // the earliest of the least values above x
    std::optional<std::size_t> below;  // the earliest of the greatest values below x
};

// Brackets lie less than `limit` from x.
DegreeSearch Search(const DegreeTable& table, double x, double limit);

// The temperature of x between the upper bracket (tAbove, vAbove) and the
// lower one (tBelow, vBelow), in the order the figures depend on:
// tBelow - tAbove; x - vAbove; vBelow - vAbove; their quotient; times the
// first; plus tAbove.
inline Num Interpolate(Num x, Num tAbove, Num vAbove, Num tBelow, Num vBelow) {
    return tAbove + ((x - vAbove) / (vBelow - vAbove)) * (tBelow - tAbove);
}

}  // namespace quelvarin
