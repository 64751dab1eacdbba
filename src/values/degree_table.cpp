#include "values/degree_table.h"

#include <algorithm>

namespace quelvarin {

DegreeSearch Search(const DegreeTable& table, double x, double limit) {
    const std::vector<double>& v = table.values;
    DegreeSearch found;
    if (table.nonDecreasing) {
        const auto at = std::lower_bound(v.begin(), v.end(), x);
        const auto i = static_cast<std::size_t>(at - v.begin());
        if (at != v.end() && *at == x) {
            found.match = i;
            return found;
        }
        if (at != v.end() && *at - x < limit) found.above = i;
        if (i > 0 && v[i - 1] - x > -limit) {
            found.below = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), v[i - 1]) - v.begin());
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
