// The README's worked calibration, figure by figure against a hand
// computation written out here: two PT-100 sensors of class A against a
// reference with its own Callendar-Van Dusen coefficients, three set points
// above 0 °C (no C term), five readings each, guard-band decision.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli_support.h"

namespace quelvarin {
namespace {

using testing_support::Cli;

const std::string kData = std::string(QUELVARIN_TEST_DATA) + "/calibration";

// R = R0 (1 + A t + B t²) for t ≥ 0, solved for t in the form that does not
// cancel near 0 °C: t = 2 (R/R0 - 1) / (A + sqrt(A² + 4 B (R/R0 - 1))).
struct Cvd {
    double r0, a, b;
    double Temperature(double r) const {
        const double x = r / r0 - 1.0;
        return 2.0 * x / (a + std::sqrt(a * a + 4.0 * b * x));
    }
    double Slope(double t) const { return r0 * (a + 2.0 * b * t); }
};
constexpr Cvd kReference{99.9972, 3.90921e-3, -5.8672e-7};  // tests/data/calibration/sensors.toml
constexpr Cvd kIec{100.0, 3.9083e-3, -5.775e-7};            // IEC 60751

double MeanOf(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return s / static_cast<double>(v.size());
}

double DeviationOf(const std::vector<double>& v) {
    const double m = MeanOf(v);
    double s = 0.0;
    for (double x : v) s += (x - m) * (x - m);
    return std::sqrt(s / static_cast<double>(v.size() - 1));
}

std::string Fixed(double x, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

std::string TwoDigits(double x) {
    const int decimals = 1 - static_cast<int>(std::floor(std::log10(x)));
    return Fixed(x, std::max(decimals, 0));
}

struct Point {
    double setpoint;
    std::vector<double> reference, uut1, uut2;
};
const Point kPoints[] = {
    {0,
     {100.0021, 100.0018, 100.0019, 100.0020, 100.0017},
     {100.021, 100.020, 100.019, 100.022, 100.019},
     {100.057, 100.058, 100.058, 100.056, 100.055}},
    {100,
     {138.5146, 138.5143, 138.5144, 138.5145, 138.5142},
     {138.565, 138.564, 138.563, 138.566, 138.563},
     {138.443, 138.444, 138.444, 138.442, 138.441}},
    {200,
     {175.8256, 175.8253, 175.8254, 175.8255, 175.8252},
     {175.942, 175.941, 175.940, 175.943, 175.940},
     {176.057, 176.058, 176.058, 176.056, 176.055}},
};

// The run file's figures: U = 0.02 °C at k = 2, drift 0.01 °C, readout
// 0.0001 Ω; bath stability 0.005 °C, uniformity 0.01 °C; UUT readout 0.001 Ω.
struct Expected {
    std::string table;
    std::vector<std::string> budgets;
};

Expected HandComputation() {
    const double root3 = std::sqrt(3.0);
    std::string rows;
    std::vector<std::string> budgets;
    const char* ids[] = {"TT-101", "TT-102"};
    std::string overall[2] = {"pass", "pass"};
    for (int u = 0; u < 2; ++u) {
        for (const Point& p : kPoints) {
            const std::vector<double>& readings = u == 0 ? p.uut1 : p.uut2;
            const double refMean = MeanOf(p.reference);
            const double tRef = kReference.Temperature(refMean);
            const double uutMean = MeanOf(readings);
            const double tUut = kIec.Temperature(uutMean);
            const double e = tUut - tRef;
            const double sRef = kReference.Slope(tRef);
            const double sUut = kIec.Slope(tUut);
            const double terms[] = {
                0.02 / 2.0,                                        // reference calibration
                0.01 / root3,                                      // reference drift
                DeviationOf(p.reference) / std::sqrt(5.0) / sRef,  // reference repeatability
                0.0001 / (2.0 * root3) / sRef,                     // reference resolution
                0.005 / root3,                                     // source stability
                0.01 / root3,                                      // source uniformity
                DeviationOf(readings) / std::sqrt(5.0) / sUut,     // UUT repeatability
                0.001 / (2.0 * root3) / sUut,                      // UUT resolution
            };
            double squares = 0.0;
            for (double t : terms) squares += t * t;
            const double uc = std::sqrt(squares);
            const double expanded = 2.0 * uc;
            const double limit = 0.15 + 0.002 * std::fabs(tRef);  // class A
            // Decided on the figures as shown, in thousandths (U has three
            // decimals here: 0.027).
            const std::string eText = Fixed(e, 3), uText = TwoDigits(expanded), lText = Fixed(limit, 3);
            EXPECT_EQ(uText.size(), 5u) << uText;
            const long ae = std::lround(std::fabs(std::stod(eText)) * 1000);
            const long au = std::lround(std::stod(uText) * 1000);
            const long al = std::lround(std::stod(lText) * 1000);
            const char* verdict = ae <= al - au  ? "pass"
                                  : ae > al + au ? "fail"
                                  : ae <= al     ? "conditional pass"
                                                 : "conditional fail";
            if (std::string(verdict).find("fail") != std::string::npos) overall[u] = "fail";
            if (std::string(verdict) == "conditional pass" && overall[u] == "pass") overall[u] = "conditional pass";
            for (const std::string& cell :
                 {Fixed(p.setpoint, 0), std::string("as-found"), Fixed(tRef, 3), std::string(ids[u]), Fixed(uutMean, 5),
                  Fixed(tUut, 3), eText, uText, lText}) {
                rows += cell;
                rows += '\t';
            }
            rows += verdict;
            rows += '\n';
            std::string b = "\nbudget: " + std::string(ids[u]) + ", setpoint " + Fixed(p.setpoint, 0) +
                            " °C, as-found\ncomponent\tvalue\tunit\tdivisor\tsensitivity\tcontribution (°C)\n";
            const std::string names[] = {"reference calibration", "reference drift",  "reference repeatability",
                                         "reference resolution",  "source stability", "source uniformity",
                                         "UUT repeatability",     "UUT resolution"};
            for (int i = 0; i < 8; ++i) {
                b += names[i] + "\t";
                // value, unit, divisor, sensitivity: checked by the budget
                // table's own cases; here the contribution.
                b += "*\t" + TwoDigits(terms[i]) + "\n";
            }
            b += "u_c\t\t\t\t\t" + TwoDigits(uc) + "\nU (k = 2)\t\t\t\t\t" + TwoDigits(expanded) + "\nL/U\t\t\t\t\t" +
                 TwoDigits(std::stod(lText) / std::stod(uText)) + "\n";
            budgets.push_back(b);
        }
    }
    std::string table =
        "setpoint (°C)\tphase\tt_ref (°C)\tUUT\tmean reading\tt_uut (°C)\te (°C)\tU (°C)\tL (°C)\tverdict\n" + rows;
    for (int u = 0; u < 2; ++u) table += "Overall\t\t\t" + std::string(ids[u]) + "\t\t\t\t\t\t" + overall[u] + "\n";
    return {table, budgets};
}

// A budget as printed with value, unit, divisor and sensitivity folded to
// "*", as HandComputation writes it.
std::string Folded(const std::string& budget) {
    std::istringstream in(budget);
    std::string line, out;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t at = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', at);
            f.push_back(line.substr(at, tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (f.size() == 6 && f[0] != "component" && !f[1].empty()) {
            out += f[0] + "\t*\t" + f[5] + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out;
}

TEST(CalibrationExample, EveryFigureAsComputedByHand) {
    const Expected expected = HandComputation();
    const std::string run = kData + "/example.toml";
    const std::string sensors = kData + "/sensors.toml";
    const auto results = Cli({"calibrate", "--sensors", sensors, run});
    EXPECT_EQ(results.out, expected.table);
    // One pass, a conditional pass and a conditional fail: TT-102 fails.
    EXPECT_EQ(results.status, kExitError);
    EXPECT_EQ(results.err, "");

    const auto withBudget = Cli({"calibrate", "--budget", "--sensors", sensors, run});
    ASSERT_TRUE(withBudget.out.starts_with(expected.table));
    std::string budgets;
    for (const std::string& b : expected.budgets) budgets += b;
    EXPECT_EQ(Folded(withBudget.out.substr(expected.table.size())), budgets);
}

// The README shows the run, the command and its table as they are.
TEST(CalibrationExample, TheReadmeShowsTheseFigures) {
    std::ifstream readme(std::string(QUELVARIN_TEST_DATA) + "/../../README.md");
    ASSERT_TRUE(readme) << "README.md beside tests/";
    std::stringstream text;
    text << readme.rdbuf();
    // The table exactly as printed, tabs and all.
    EXPECT_NE(text.str().find(HandComputation().table), std::string::npos);
    std::ifstream example(kData + "/example.toml");
    std::stringstream run;
    run << example.rdbuf();
    EXPECT_NE(text.str().find(run.str()), std::string::npos)
        << "the README's run file is tests/data/calibration/example.toml";
}

}  // namespace
}  // namespace quelvarin
