// The least work a batch EMF-to-temperature conversion through a process can
// do: read a line, parse it, evaluate one inverse polynomial (type K, 0 to
// 20.644 mV, NIST Monograph 175), print two decimals. Its time is the floor
// the command line's batch speed is held against; its figures are not the
// calculator's and serve nothing else.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    static const double d[] = {0,           2.508355e1,   7.860106e-2, -2.503131e-1, 8.315270e-2, -1.228034e-2,
                               9.804036e-4, -4.413030e-5, 1.057734e-6, -1.052755e-8};
    std::string line, out;
    char buf[64];
    while (std::getline(std::cin, line)) {
        double uv = 0;
        const auto r = std::from_chars(line.data(), line.data() + line.size(), uv);
        if (r.ec != std::errc()) {
            out += "Error\n";
            continue;
        }
        const double e = uv / 1000;
        double t = 0;
        for (int i = 9; i >= 0; --i) t = t * e + d[i];
        const int n = std::snprintf(buf, sizeof buf, "%.2f\n", t);
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > 1 << 16) {
            std::cout << out;
            out.clear();
        }
    }
    std::cout << out;
}
