// Calibration runs: the run file's refusals, readings from CSV, each budget
// term, each verdict boundary, as-found and as-left, a transmitter, a
// thermocouple against a warm junction, cells with "Error", and calibrate
// as a script sees it.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/figures.h"
#include "calibration/results.h"
#include "calibration/run.h"
#include "cli/cli.h"
#include "cli_support.h"
#include "curves/curve.h"
#include "values/text_number.h"

namespace quelvarin {
namespace {

using testing_support::Cli;

struct Outcome {
    std::optional<Run> run;
    std::vector<std::string> problems;
    CalibrationResults results;
};

std::vector<std::string> Texts(const std::vector<FileProblem>& problems) {
    std::vector<std::string> t;
    t.reserve(problems.size());
    for (const FileProblem& p : problems) t.push_back(p.text());
    return t;
}

// Parses, adds the CSV readings, resolves against `profiles` and computes.
Outcome Compute(const std::string& toml, const std::string& csv = "", std::vector<Profile> profiles = {}) {
    Outcome o;
    RunRead read = ParseRunText(toml, "run.toml");
    o.problems = Texts(read.problems);
    if (!read.run) return o;
    if (!csv.empty()) {
        o.problems = Texts(AddReadingsCsv(*read.run, csv, "readings.csv"));
        if (!o.problems.empty()) return o;
    }
    o.problems = Texts(ResolveSensors(*read.run, profiles, "sensors.toml"));
    if (!o.problems.empty()) return o;
    o.results = Calibrate(*read.run, read.run->header.unit);
    o.run = std::move(read.run);
    return o;
}

// A PT-100 reference read in ohms with every budget figure zero, so that a
// case sets just the one it checks.
const std::string kQuiet = R"([reference]
sensor = "PT100"
quantity = "ohms"
U = 0
[source]
)";

double PtSlope(double t) { return 100.0 * (3.9083e-3 - 2.0 * 5.775e-7 * t); }

const BudgetLine* LineNamed(const CalibrationCell& c, std::string_view name) {
    for (const BudgetLine& l : c.budget) {
        if (l.component == name) return &l;
    }
    return nullptr;
}

TEST(CalibrationBudget, EachTermWithItsDivisorAndSensitivity) {
    const double t100 = 100.0;
    const double r100 = BuiltInCurve(SensorType::PT100).Value(t100);
    const double root3 = std::sqrt(3.0);
    const double s2 = std::sqrt(0.5 * 0.5 * 2.0 / 1.0) / 2.0;  // s of {x - 0.25, x + 0.25}
    struct Case {
        const char* component;
        std::string reference;  // keys added to [reference]
        std::string source;     // keys added to [source]
        std::string uut;        // keys added to the [[uut]]
        std::string refReadings, uutReadings;
        double expected;  // °C
    };
    const std::string R = std::to_string(r100);
    const std::string lowHigh = "[" + std::to_string(r100 - 0.25) + ", " + std::to_string(r100 + 0.25) + "]";
    const Case cases[] = {
        {"reference calibration", "U = 0.05\nk = 2.5\n", "", "", "[" + R + "]", "[" + R + "]", 0.02},
        {"reference calibration", "U = 0.04\n", "", "", "[" + R + "]", "[" + R + "]", 0.02},  // k = 2 by default
        {"reference drift", "drift = 0.03\n", "", "", "[" + R + "]", "[" + R + "]", 0.03 / root3},
        {"reference repeatability", "", "", "", lowHigh, "[" + R + "]", s2 / std::sqrt(2.0) / PtSlope(t100)},
        {"reference resolution", "resolution = 0.01\n", "", "", "[" + R + "]", "[" + R + "]",
         0.01 / (2 * root3) / PtSlope(t100)},
        {"source stability", "", "stability = 0.02\n", "", "[" + R + "]", "[" + R + "]", 0.02 / root3},
        {"source uniformity", "", "uniformity = 0.04\n", "", "[" + R + "]", "[" + R + "]", 0.04 / root3},
        {"UUT repeatability", "", "", "", "[" + R + "]", lowHigh, s2 / std::sqrt(2.0) / PtSlope(t100)},
        {"UUT resolution", "", "", "resolution = 0.001\n", "[" + R + "]", "[" + R + "]",
         0.001 / (2 * root3) / PtSlope(t100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string toml =
            std::string("[reference]\nsensor = \"PT100\"\nquantity = \"ohms\"\n") +
            (std::string(c.reference).find("U =") == std::string::npos ? "U = 0\n" : "") + c.reference + "[source]\n" +
            c.source + "[[uut]]\nid = \"u\"\nsensor = \"PT100\"\nquantity = \"ohms\"\nlimit = 1\n" + c.uut +
            "[[point]]\nsetpoint = 100\nreference = " + c.refReadings + "\nu = " + c.uutReadings + "\n";
        const Outcome o = Compute(toml);
        ASSERT_TRUE(o.run) << (o.problems.empty() ? "" : o.problems[0]);
        const CalibrationCell& cell = o.results.cells.at(0);
        ASSERT_EQ(cell.verdict, CellVerdict::Pass) << cell.reason;
        const BudgetLine* line = LineNamed(cell, c.component);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->celsius, c.expected, 1e-12 * c.expected + 1e-15);
        // The only term: u_c is it, U twice it.
        EXPECT_NEAR(*cell.uc, c.expected, 1e-12 * c.expected + 1e-15);
        EXPECT_NEAR(*cell.expanded, 2 * c.expected, 1e-12 * c.expected + 1e-15);
    }
}

TEST(CalibrationBudget, LinesShowValueDivisorSensitivityAndContribution) {
    const Outcome o = Compute(kQuiet + R"(stability = 0.02
[[uut]]
id = "u"
sensor = "PT100"
quantity = "ohms"
resolution = 0.01
limit = 1
[[point]]
setpoint = 0
reference = [100.0]
u = [100.0]
)");
    ASSERT_TRUE(o.run);
    const CalibrationCell& c = o.results.cells.at(0);
    const BudgetLine* stability = LineNamed(c, "source stability");
    ASSERT_NE(stability, nullptr);
    EXPECT_EQ(stability->value, "0.02");
    EXPECT_EQ(stability->unit, "°C");
    EXPECT_EQ(stability->divisor, "1.7321");
    EXPECT_EQ(stability->sensitivity, "1.0000");
    EXPECT_EQ(stability->contribution, "0.012");  // 0.011547
    const BudgetLine* resolution = LineNamed(c, "UUT resolution");
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->unit, "Ω");
    EXPECT_EQ(resolution->divisor, "3.4641");
    EXPECT_EQ(resolution->sensitivity, "2.5587");  // 1 / 0.39083 Ω/°C
    // One reading each: no repeatability term, and it says so.
    for (const char* name : {"reference repeatability", "UUT repeatability"}) {
        const BudgetLine* line = LineNamed(c, name);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->contribution, "none: one reading");
        EXPECT_EQ(line->celsius, 0.0);
    }
    EXPECT_EQ(c.notes, (std::vector<std::string>{"reference repeatability: one reading, no repeatability term",
                                                 "UUT repeatability: one reading, no repeatability term"}));
    // No junction term but for a thermocouple.
    EXPECT_EQ(LineNamed(c, "reference junction"), nullptr);
}

TEST(CalibrationFigures, TwoSignificantDigitsAtAnySize) {
    struct Case {
        double x;
        const char* text;
    };
    for (const Case& c : {Case{0.027349, "0.027"}, Case{0.0996, "0.10"}, Case{0.00074, "0.00074"}, Case{1.0, "1.0"},
                          Case{12.5, "12"}, Case{13.5, "14"}, Case{258199.0, "260000"}, Case{0.0, "0"}}) {
        EXPECT_EQ(calibration::Significant(c.x, 2), c.text) << c.x;
    }
}

TEST(CalibrationVerdict, EachBoundaryDecidedOnTheShownFigures) {
    struct Case {
        DecisionRule rule;
        const char* e;
        const char* U;
        const char* L;
        CellVerdict verdict;
    };
    using enum CellVerdict;
    const DecisionRule S = DecisionRule::Simple, G = DecisionRule::GuardBand;
    const Case cases[] = {
        {S, "0.350", "0.12", "0.350", Pass},  // |e| exactly L
        {S, "-0.350", "0.12", "0.350", Pass},
        {S, "0.351", "0.12", "0.350", Fail},
        {S, "-0.351", "0.0", "0.350", Fail},
        {G, "0.230", "0.12", "0.350", Pass},  // |e| exactly L - U (0.35 - 0.12 is 0.22999999999999998 in doubles)
        {G, "-0.230", "0.12", "0.350", Pass},
        {G, "0.231", "0.12", "0.350", ConditionalPass},
        {G, "0.350", "0.12", "0.350", ConditionalPass},  // |e| exactly L
        {G, "0.351", "0.12", "0.350", ConditionalFail},
        {G, "0.470", "0.12", "0.350", ConditionalFail},  // |e| exactly L + U
        {G, "-0.471", "0.12", "0.350", Fail},
        {G, "0.1488", "0.0012", "0.150", Pass},  // U finer than the thousandths
        {G, "0.149", "0.0012", "0.150", ConditionalPass},
        {G, "0.151", "0.0012", "0.150", ConditionalFail},
        {G, "0.152", "0.0012", "0.150", Fail},
        {G, "0.000", "12", "0.150", ConditionalPass},  // U above L: never a plain pass
        {G, "1000.000", "0.027", "999.973", ConditionalFail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decide(c.rule, c.e, c.U, c.L), c.verdict) << c.e << " " << c.U << " " << c.L;
    }
}

// An indicator read against an indicator: e is the difference of the means
// exactly, so the boundaries meet the table's figures.
TEST(CalibrationVerdict, ARunAtTheBoundaries) {
    struct Case {
        const char* decision;
        const char* uut;  // its reading, °C; the reference reads 100.000
        const char* verdict;
    };
    // limit 0.2, U = 2 × 0.025 = 0.050 (reference calibration U = 0.05, k = 2)
    const Case cases[] = {
        {"simple", "100.2", "pass"},
        {"simple", "100.201", "fail"},
        {"guard-band", "100.15", "pass"},
        {"guard-band", "99.849", "conditional pass"},
        {"guard-band", "100.2", "conditional pass"},
        {"guard-band", "100.25", "conditional fail"},
        {"guard-band", "99.749", "fail"},
    };
    for (const Case& c : cases) {
        const Outcome o = Compute(std::string("[run]\ndecision = \"") + c.decision + R"("
[reference]
sensor = "PT100"
quantity = "celsius"
U = 0.05
[[uut]]
id = "dial"
quantity = "celsius"
limit = 0.2
[[point]]
setpoint = 100
reference = [100.000]
dial = [)" + c.uut + "]\n");
        ASSERT_TRUE(o.run) << o.problems.at(0);
        const CalibrationCell& cell = o.results.cells.at(0);
        EXPECT_EQ(cell.expandedText, "0.050");
        EXPECT_EQ(VerdictName(cell.verdict), c.verdict) << c.decision << " " << c.uut << " e = " << cell.errorText;
    }
}

TEST(CalibrationPhases, AsFoundAndAsLeftSideBySide) {
    const Outcome o = Compute(kQuiet + R"([[uut]]
id = "a"
sensor = "PT100"
quantity = "ohms"
class = "B"
[[uut]]
id = "b"
sensor = "pt-100"
quantity = "ohms"
class = "class b"
[[point]]
setpoint = 100
phase = "as-left"
reference = [138.5055]
a = [138.5055]
b = [138.5055]
[[point]]
setpoint = 0
reference = [100.0]
a = [100.2]
b = [100.0]
[[point]]
setpoint = 100
reference = [138.5055]
a = [138.8]
b = [138.5055]
[[point]]
setpoint = 0
phase = "as-left"
reference = [100.0]
a = [100.0]
b = [100.0]
)");
    ASSERT_TRUE(o.run) << o.problems.at(0);
    std::vector<std::string> order;
    for (const CalibrationCell& c : o.results.cells) {
        order.push_back(o.run->uuts[c.uut].id + " " + c.setpointText + " " + std::string(PhaseName(c.phase)) + " " +
                        std::string(VerdictName(c.verdict)));
    }
    // Set points in the order they first appear; as-found before as-left.
    EXPECT_EQ(order, (std::vector<std::string>{"a 100 as-found pass", "a 100 as-left pass", "a 0 as-found fail",
                                               "a 0 as-left pass", "b 100 as-found pass", "b 100 as-left pass",
                                               "b 0 as-found pass", "b 0 as-left pass"}));
    EXPECT_EQ(VerdictName(o.results.overall[0].verdict), "fail");
    EXPECT_EQ(VerdictName(o.results.overall[1].verdict), "pass");
    EXPECT_FALSE(o.results.allPass());
    EXPECT_EQ(o.results.cells[0].limitText, "0.800");  // class B at 100 °C: 0.3 + 0.005 · 100
}

TEST(CalibrationKinds, ATransmitterOverItsSpan) {
    const Outcome o = Compute(kQuiet + R"([[uut]]
id = "TT-7"
sensor = "PT100"
quantity = "mA"
span = [0, 200]
resolution = 0.001
class = "A"
[[point]]
setpoint = 100
reference = [138.5055]
TT-7 = [12.008, 12.008]
[[point]]
setpoint = 150
reference = [157.3251]
TT-7 = [3.5]
)");
    ASSERT_TRUE(o.run) << o.problems.at(0);
    const CalibrationCell& c = o.results.cells.at(0);
    // 0 + (12.008 - 4) / 16 × 200 = 100.1 °C; S = 16 mA / 200 °C.
    EXPECT_DOUBLE_EQ(*c.tUut, 100.1);
    EXPECT_EQ(c.tUutText, "100.100");
    EXPECT_EQ(c.meanText, "12.00800");
    const BudgetLine* res = LineNamed(c, "UUT resolution");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->sensitivity, "12.500");
    EXPECT_NEAR(res->celsius, 0.001 / (2 * std::sqrt(3.0)) / 0.08, 1e-15);
    EXPECT_EQ(c.verdict, CellVerdict::Pass);
    // A failure signal is no reading.
    const CalibrationCell& failed = o.results.cells.at(1);
    EXPECT_EQ(failed.verdict, CellVerdict::Error);
    EXPECT_EQ(failed.reason, "the mean 3.5 mA is a failure signal (NAMUR NE 43)");
}

TEST(CalibrationKinds, AThermocoupleAgainstAWarmJunction) {
    const Curve& k = BuiltInCurve(SensorType::K);
    const double junction = 23.0;
    const double reading = k.Value(400.0) - k.Value(junction);  // µV, as read with terminals at 23 °C
    for (const bool millivolts : {false, true}) {
        const std::string figure = NumberToText(millivolts ? reading / 1000.0 : reading);
        const Outcome o = Compute(std::string(R"([reference]
sensor = "PT100"
quantity = "celsius"
U = 0
[[uut]]
id = "TC"
sensor = "K"
quantity = ")") + (millivolts ? "mV" : "uV") +
                                  R"("
ref_junction = 23
u_ref_junction = 0.1
class = "1"
[[point]]
setpoint = 400
reference = [400.0]
TC = [)" + figure + "]\n");
        ASSERT_TRUE(o.run) << o.problems.at(0);
        const CalibrationCell& c = o.results.cells.at(0);
        ASSERT_EQ(c.verdict, CellVerdict::Pass) << c.reason;
        EXPECT_NEAR(*c.tUut, 400.0, 1e-6);
        EXPECT_EQ(c.limitText, "1.600");  // class 1 at 400 °C: 0.004 · 400
        const BudgetLine* j = LineNamed(c, "reference junction");
        ASSERT_NE(j, nullptr);
        const double ratio = k.Slope(junction) / k.Slope(*c.tUut);
        EXPECT_NEAR(j->celsius, 0.1 * ratio, 1e-15);
        EXPECT_NEAR(*c.uc, 0.1 * ratio, 1e-15);
        EXPECT_EQ(j->divisor, "1.0000");
    }
}

TEST(CalibrationErrors, ABadCellNeverStopsTheRest) {
    const Outcome o = Compute(kQuiet + R"([[uut]]
id = "a"
sensor = "PT100"
quantity = "ohms"
limit = 0.5
[[uut]]
id = "b"
sensor = "PT100"
quantity = "ohms"
class = "A"
[[point]]
setpoint = 0
reference = [100.0]
a = [100.0]
[[point]]
setpoint = 500
reference = [280.9]
a = [500.0]
b = [280.9]
[[point]]
setpoint = 1000
)");
    ASSERT_TRUE(o.run) << o.problems.at(0);
    std::vector<std::string> seen;
    for (const CalibrationCell& c : o.results.cells) {
        seen.push_back(std::string(VerdictName(c.verdict)) + (c.reason.empty() ? "" : ": " + c.reason));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "pass",
                        "Error: the mean 500 \u03A9 lies above PT-100's range, 18.52 to 390.48 \u03A9",
                        "Error: the reference has no reading",
                        "Error: b has no reading",
                        "Error: Class A has no tolerance at 499.767 \u00B0C",
                        "Error: the reference has no reading",
                    }));
    EXPECT_EQ(o.results.cells[1].tRefText, "499.767");  // what could be computed is
    EXPECT_EQ(VerdictName(o.results.overall[0].verdict), "Error");
}

struct Refusal {
    const char* what;
    std::string toml;
    const char* problem;
};

TEST(CalibrationRunFile, EveryRefusalAtItsLineAndColumn) {
    const std::string uut = "[[uut]]\nid = \"a\"\nsensor = \"PT100\"\nquantity = \"ohms\"\nlimit = 1\n";
    const Refusal cases[] = {
        {"syntax", "[run\n", "run.toml:1:5: "},
        {"no reference", uut, "run.toml:1:1: missing [reference] table"},
        {"no uut", kQuiet, "run.toml:1:1: missing [[uut]] tables: the sensors under test"},
        {"unknown table", kQuiet + uut + "[bath]\n",
         "run.toml:11:2: unknown key \"bath\"; a run file takes run, "
         "reference, source, uut and point"},
        {"unknown key in run", "[run]\ntitel = \"x\"\n" + kQuiet + uut,
         "run.toml:2:1: unknown key \"titel\"; [run] takes title, laboratory, customer, date, operator, ambient, "
         "procedure, coverage, decision and unit"},
        {"decision", "[run]\ndecision = \"strict\"\n" + kQuiet + uut,
         "run.toml:2:12: decision must be \"simple\" or \"guard-band\""},
        {"unit", "[run]\nunit = \"R\"\n" + kQuiet + uut, "run.toml:2:8: unit must be \"C\", \"F\" or \"K\""},
        {"coverage", "[run]\ncoverage = 0\n" + kQuiet + uut, "run.toml:2:12: coverage must be above 0"},
        {"title type", "[run]\ntitle = 3\n" + kQuiet + uut, "run.toml:2:9: title must be a string"},
        {"reference quantity", "[reference]\nsensor = \"PT100\"\nquantity = \"mA\"\nU = 0\n" + uut,
         "run.toml:3:12: quantity must be ohms, w, uV, mV or celsius"},
        {"reference U", "[reference]\nsensor = \"PT100\"\nquantity = \"ohms\"\n" + uut,
         "run.toml:1:1: missing U: the expanded uncertainty of its calibration, \u00B0C"},
        {"negative drift", "[reference]\nsensor = \"PT100\"\nquantity = \"ohms\"\nU = 0\ndrift = -1\n" + uut,
         "run.toml:5:9: drift must not be negative"},
        {"no sensor", "[reference]\nquantity = \"ohms\"\nU = 0\n" + uut,
         "run.toml:1:1: missing sensor: a built-in sensor or a profile of the sensors file"},
        {"reference k", "[reference]\nsensor = \"PT100\"\nquantity = \"ohms\"\nU = 0\nk = 0\n" + uut,
         "run.toml:5:5: k must be above 0"},
        {"reference not a table", "reference = 3\n" + uut, "run.toml:1:13: reference must be a [reference] table"},
        {"source stability",
         "[reference]\nsensor = \"PT100\"\nquantity = \"ohms\"\nU = 0\n[source]\nstability = "
         "-0.1\n" +
             uut,
         "run.toml:6:13: stability must not be negative"},
        {"source unknown key", kQuiet + "depth = 3\n" + uut,
         "run.toml:6:1: unknown key \"depth\"; [source] takes name, stability and uniformity"},
        {"uut not tables", "uut = 3\n" + kQuiet, "run.toml:1:7: uut must be [[uut]] tables"},
        {"uut quantity", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"volts\"\nlimit = 1\n",
         "run.toml:8:12: quantity must be ohms, w, uV, mV, celsius or mA"},
        {"uut resolution", kQuiet + uut + "resolution = -1\n", "run.toml:11:14: resolution must not be negative"},
        {"uut unknown key", kQuiet + uut + "tag = \"x\"\n",
         "run.toml:11:1: unknown key \"tag\"; [[uut]] takes id, sensor, quantity, resolution, span, ref_junction, "
         "u_ref_junction, class and limit"},
        {"uut class empty", kQuiet + "[[uut]]\nid = \"a\"\nsensor = \"PT100\"\nquantity = \"ohms\"\nclass = \" \"\n",
         "run.toml:10:9: class must be the name of a tolerance class (\"A\", \"1\")"},
        {"uut limit zero", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"celsius\"\nlimit = 0\n",
         "run.toml:9:9: limit must be above 0"},
        {"u_ref_junction negative",
         kQuiet + "[[uut]]\nid = \"a\"\nsensor = \"K\"\nquantity = \"uV\"\nlimit = 1\n"
                  "u_ref_junction = -0.1\n",
         "run.toml:11:18: u_ref_junction must not be negative"},
        {"point not tables", "point = 3\n" + kQuiet + uut, "run.toml:1:9: point must be [[point]] tables"},
        {"point readings not a list", kQuiet + uut + "[[point]]\nsetpoint = 0\na = 100.0\n",
         "run.toml:13:5: a must be a list of readings: [r1, r2, ...]"},
        {"uut id twice", kQuiet + uut + uut, "run.toml:12:6: id \"a\" is already the id of the UUT on line 7"},
        {"uut id with a tab", kQuiet + "[[uut]]\nid = \"a\\tb\"\nquantity = \"celsius\"\nlimit = 1\n",
         "run.toml:7:6: id must not be empty, nor start or end with a space, nor hold a comma, a quote or a control "
         "character"},
        {"uut id a column", kQuiet + "[[uut]]\nid = \"reference\"\nquantity = \"celsius\"\nlimit = 1\n",
         "run.toml:7:6: id \"reference\" is a column of the readings; choose another"},
        {"uut no limit", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"celsius\"\n",
         "run.toml:6:1: missing class or limit: a tolerance class of the sensor, or limit in \u00B0C"},
        {"class and limit", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"celsius\"\nclass = \"A\"\nlimit = 1\n",
         "run.toml:10:9: give class or limit, not both"},
        {"transmitter without span", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"mA\"\nlimit = 1\n",
         "run.toml:6:1: missing span: a transmitter needs span = [LRV, URV] in \u00B0C"},
        {"span backwards", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"mA\"\nspan = [100, 0]\nlimit = 1\n",
         "run.toml:9:8: span: LRV must lie below URV"},
        {"span on ohms", kQuiet + uut + "span = [0, 100]\n",
         "run.toml:11:8: span applies to a transmitter "
         "(quantity \"mA\") only"},
        {"junction on ohms", kQuiet + uut + "ref_junction = 20\n",
         "run.toml:11:16: ref_junction applies to a thermocouple (quantity \"uV\" or \"mV\") only"},
        {"uut sensor needed", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"ohms\"\nlimit = 1\n",
         "run.toml:6:1: missing sensor: a built-in sensor or a profile of the sensors file"},
        {"point setpoint", kQuiet + uut + "[[point]]\nreference = [1]\n",
         "run.toml:11:1: missing setpoint: the set point of the bath or furnace, \u00B0C"},
        {"point phase", kQuiet + uut + "[[point]]\nsetpoint = 0\nphase = \"before\"\n",
         "run.toml:13:9: phase must be \"as-found\" or \"as-left\""},
        {"point reading", kQuiet + uut + "[[point]]\nsetpoint = 0\nreference = [100.0, \"x\"]\n",
         "run.toml:13:21: reference: a reading must be a number"},
        {"point reading too large", kQuiet + uut + "[[point]]\nsetpoint = 0\nreference = [1e13]\n",
         "run.toml:13:14: reference: a reading must lie within \u00B11e12"},
        {"limit too large", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"celsius\"\nlimit = 1e300\n",
         "run.toml:9:9: limit must lie within \u00B11000000"},
        {"point unknown id", kQuiet + uut + "[[point]]\nsetpoint = 0\nb = [100.0]\n",
         "run.toml:13:1: unknown key \"b\"; [[point]] takes setpoint, phase, reference and the UUT ids"},
        {"point twice", kQuiet + uut + "[[point]]\nsetpoint = 0\n[[point]]\nsetpoint = 0.0\n",
         "run.toml:13:1: a second as-found point at setpoint 0; the first is on line 11"},
    };
    for (const Refusal& c : cases) {
        const Outcome o = Compute(c.toml);
        EXPECT_FALSE(o.run) << c.what;
        ASSERT_FALSE(o.problems.empty()) << c.what;
        EXPECT_TRUE(o.problems[0].starts_with(c.problem)) << c.what << ": " << o.problems[0];
    }
}

TEST(CalibrationRunFile, SensorsResolvedAtTheirPlace) {
    Profile ref;
    ref.name = "REF-1";
    ref.calibration = CvdCoefficients{99.9972, kIecAbc};
    const std::string uut = "[[uut]]\nid = \"a\"\nsensor = \"PT100\"\nquantity = \"ohms\"\nclass = \"A\"\n";
    const Refusal cases[] = {
        {"unknown", "[reference]\nsensor = \"REF-2\"\nquantity = \"ohms\"\nU = 0\n" + uut,
         "run.toml:2:10: unknown sensor \"REF-2\": it is no built-in sensor and no profile of sensors.toml has that "
         "name"},
        {"quantity it lacks", "[reference]\nsensor = \"K\"\nquantity = \"ohms\"\nU = 0\n" + uut,
         "run.toml:2:10: type K has no curve for quantity \"ohms\"; it reads \"uV\" or \"mV\""},
        {"profile lacks w", "[reference]\nsensor = \"ref-1\"\nquantity = \"w\"\nU = 0\n" + uut,
         "run.toml:2:10: sensor \"REF-1\" (cvd) has no curve for quantity \"w\""},
        {"class it lacks", kQuiet + "[[uut]]\nid = \"a\"\nsensor = \"PT100\"\nquantity = \"ohms\"\nclass = \"1\"\n",
         "run.toml:10:9: PT-100 has no class '1'; choose one of: Class AA, Class A, Class B, Class C"},
        {"class with no sensor", kQuiet + "[[uut]]\nid = \"a\"\nquantity = \"celsius\"\nclass = \"A\"\n",
         "run.toml:9:9: class needs the sensor the class belongs to (sensor = ...), or give limit"},
    };
    for (const Refusal& c : cases) {
        const Outcome o = Compute(c.toml, "", {ref});
        ASSERT_FALSE(o.problems.empty()) << c.what;
        EXPECT_EQ(o.problems[0], c.problem) << c.what;
    }
    // A profile by name in any case, its classes those of its kind.
    const Outcome ok = Compute("[reference]\nsensor = \"ref-1\"\nquantity = \"ohms\"\nU = 0\n" + uut, "", {ref});
    EXPECT_TRUE(ok.run) << (ok.problems.empty() ? "" : ok.problems[0]);
}

const std::string kTwoUuts = kQuiet + R"([[uut]]
id = "a"
sensor = "PT100"
quantity = "ohms"
limit = 1
[[uut]]
id = "b b"
sensor = "PT100"
quantity = "ohms"
limit = 1
[[point]]
setpoint = 0
reference = [100.0]
)";

TEST(CalibrationReadings, CsvAsADataLoggerWritesIt) {
    const Outcome o = Compute(kTwoUuts,
                              "\xEF\xBB\xBFsetpoint,phase,reference,a,\"b b\"\r\n"
                              "0,,100.001,100.01,\r\n"
                              "0,as-found,99.999,100.03,100.02\r\n"
                              "\r\n"
                              "100,as-left,138.5055,138.5055,\" 138.6\"\r\n"
                              "100,as-left,138.5055,,138.6\r\n");
    ASSERT_TRUE(o.run) << o.problems.at(0);
    ASSERT_EQ(o.run->points.size(), 2u);
    const RunPoint& zero = o.run->points[0];
    EXPECT_EQ(zero.reference, (std::vector<double>{100.0, 100.001, 99.999}));  // the file's, then the CSV's
    EXPECT_EQ(zero.uut[0], (std::vector<double>{100.01, 100.03}));
    EXPECT_EQ(zero.uut[1], (std::vector<double>{100.02}));  // an empty cell is no reading
    const RunPoint& hundred = o.run->points[1];
    EXPECT_EQ(hundred.phase, Phase::AsLeft);
    EXPECT_EQ(hundred.uut[0], (std::vector<double>{138.5055}));
    EXPECT_EQ(hundred.uut[1], (std::vector<double>{138.6, 138.6}));
}

TEST(CalibrationReadings, EveryRefusalAtItsLineAndColumn) {
    struct Case {
        const char* csv;
        const char* problem;
    };
    const Case cases[] = {
        {"\r\n\n", "readings.csv:1:1: no header row: setpoint, phase, reference and the UUT ids"},
        {"setpoint,reference,a,c\n",
         "readings.csv:1:22: unknown column \"c\"; the header names setpoint, phase, "
         "reference and the ids of the [[uut]] tables"},
        {"setpoint,reference,a,a\n", "readings.csv:1:22: column \"a\" is named twice"},
        {"reference,a\n", "readings.csv:1:1: the header names no setpoint column"},
        {"setpoint,a\n", "readings.csv:1:1: the header names no reference column"},
        {"setpoint,reference,a\n0,100.0,100,1\n", "readings.csv:2:1: a row of 4 cells; the header names 3 columns"},
        {"setpoint,reference,a\n0,100.0,100\n0,100.0,\"100,2\"\n",
         "readings.csv:3:9: reading \"100,2\" is not a number (decimal points only)"},
        {"setpoint,reference,a\n0,100.0,abc\n",
         "readings.csv:2:9: reading \"abc\" is not a number (decimal points "
         "only)"},
        {"setpoint,reference,a\n\n,100.0,100\n", "readings.csv:3:1: the setpoint cell is empty"},
        {"setpoint,reference,a\n0,100.0,-2e12\n", "readings.csv:2:9: reading \"-2e12\" must lie within \u00B11e12"},
        {"setpoint,reference,a\n1e7,100.0,100\n", "readings.csv:2:1: setpoint must lie within \u00B11000000"},
        {"setpoint,reference,a\nzero,100.0,100\n",
         "readings.csv:2:1: setpoint \"zero\" is not a number (decimal points only)"},
        {"setpoint,phase,reference,a\n0,later,100.0,100\n",
         "readings.csv:2:3: phase must be as-found or as-left, not \"later\""},
        {"setpoint,reference,a\n0,\"100.0,100\n",
         "readings.csv:2:3: a quoted cell must close its quote and end at a "
         "comma"},
    };
    for (const Case& c : cases) {
        const Outcome o = Compute(kTwoUuts, c.csv);
        ASSERT_FALSE(o.problems.empty()) << c.csv << " gave " << (o.run ? o.run->points.size() : 99);
        EXPECT_EQ(o.problems[0], c.problem) << c.csv;
        EXPECT_FALSE(o.run);
    }
    RunRead read = ParseRunText(kTwoUuts, "run.toml");
    ASSERT_TRUE(read.run);
    const std::size_t before = read.run->points[0].reference.size();
    EXPECT_FALSE(AddReadingsCsv(*read.run, "setpoint,reference\n0,100.5\n0,x\n", "r.csv").empty());
    EXPECT_EQ(read.run->points[0].reference.size(), before) << "a refused file adds nothing";
}

// The files that crashed the sensors file's reader crash no run file
// either: each is refused at the place it goes too deep.
TEST(RunFile, FilesThatWouldExhaustTheParsersStackAreRefused) {
    const struct {
        const char* file;
        const char* place;
    } cases[] = {
        {"dotted_key.toml", ":2:1: a key of more than 64 dotted parts; a run file needs two at most"},
        {"table_header.toml", ":2:2: a key of more than 64 dotted parts; a run file needs two at most"},
        {"nested_arrays.toml",
         ":2:101: arrays or tables nested more than 32 deep; a run file needs two levels at most"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(QUELVARIN_TEST_DATA) + "/hostile/" + c.file;
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << path;
        const RunRead read = ParseRunText(text, path);
        EXPECT_FALSE(read.run) << c.file;
        ASSERT_EQ(read.problems.size(), 1U) << c.file;
        EXPECT_EQ(read.problems[0].text(), path + c.place);
    }
}

class CalibrateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "quelvarin-calibrate-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string dir_;
};

const std::string kPassing = kQuiet + R"([[uut]]
id = "a"
sensor = "PT100"
quantity = "ohms"
class = "A"
[[point]]
setpoint = 100
reference = [138.5055, 138.5055]
a = [138.5055, 138.5057]
)";

TEST_F(CalibrateCommand, StatusesAndFormats) {
    const std::string run = Write("run.toml", kPassing);
    const auto ok = Cli({"calibrate", run});
    EXPECT_EQ(ok.status, kExitOk) << ok.err;
    EXPECT_EQ(ok.out,
              "setpoint (°C)\tphase\tt_ref (°C)\tUUT\tmean reading\tt_uut (°C)\te (°C)\tU (°C)\tL (°C)\tverdict\n"
              "100\tas-found\t100.000\ta\t138.50560\t100.000\t0.000\t0.00053\t0.350\tpass\n"
              "Overall\t\t\ta\t\t\t\t\t\tpass\n");
    const auto f = Cli({"calibrate", "--unit", "F", "--format", "csv", run});
    EXPECT_EQ(f.status, kExitOk);
    EXPECT_EQ(f.out,
              "setpoint (°F),phase,t_ref (°F),UUT,mean reading,t_uut (°F),e (°F),U (°F),L (°F),verdict\n"
              "212,as-found,212.000,a,138.50560,212.000,0.000,0.00095,0.630,pass\n"
              "Overall,,,a,,,,,,pass\n");
    const std::string csvOut = dir_ + "/out.csv";
    const auto written = Cli({"calibrate", "--budget", "--format", "csv", "--output", csvOut, run});
    EXPECT_EQ(written.status, kExitOk);
    EXPECT_EQ(written.out, "");
    std::ifstream in(csvOut);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "setpoint (°C),phase,t_ref (°C),UUT,mean reading,t_uut (°C),e (°C),U (°C),L (°C),verdict");
    std::stringstream rest;
    rest << in.rdbuf();
    EXPECT_NE(rest.str().find("\"budget: a, setpoint 100 °C, as-found\"\n"), std::string::npos) << rest.str();
    EXPECT_NE(rest.str().find("L/U,,,,,660\n"), std::string::npos) << rest.str();

    // A failing cell: status 1; an Error cell says why on standard error.
    const std::string failing = Write("fail.toml", kPassing +
                                                       "[[point]]\nsetpoint = 0\nreference = [100]\na = [101]\n"
                                                       "[[point]]\nsetpoint = 50\nreference = [119.3971]\n");
    const auto bad = Cli({"calibrate", failing});
    EXPECT_EQ(bad.status, kExitError);
    EXPECT_NE(bad.out.find("0\tas-found\t0.000\ta\t101.00000\t2.560\t2.560\t0\t0.150\tfail\n"), std::string::npos)
        << bad.out;
    EXPECT_EQ(bad.err,
              "quelvarin-cli: a, setpoint 0 °C, as-found: reference repeatability: one reading, no repeatability term\n"
              "quelvarin-cli: a, setpoint 0 °C, as-found: UUT repeatability: one reading, no repeatability term\n"
              "quelvarin-cli: a, setpoint 50 °C, as-found: a has no reading\n");

    // A bad run or readings file: 2, each problem placed.
    const std::string broken = Write("broken.toml", kPassing + "[[point]]\nsetpoint = \"hot\"\n");
    const auto refused = Cli({"calibrate", broken});
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_EQ(refused.err, "quelvarin-cli: " + broken +
                               ":16:12: setpoint must be a number: the set point of the "
                               "bath or furnace, °C\n");
    const std::string csv = Write("r.csv", "setpoint,reference,a\n100,138.5055,13B.5\n");
    const auto csvRefused = Cli({"calibrate", "--readings", csv, run});
    EXPECT_EQ(csvRefused.status, kExitUsage);
    EXPECT_EQ(csvRefused.err,
              "quelvarin-cli: " + csv + ":2:14: reading \"13B.5\" is not a number (decimal points only)\n");
    const std::string pointless = Write("pointless.toml", kPassing.substr(0, kPassing.find("[[point]]")));
    const auto none = Cli({"calibrate", pointless});
    EXPECT_EQ(none.status, kExitUsage);
    EXPECT_EQ(none.err, "quelvarin-cli: " + pointless +
                            ": no set point to calibrate at: give [[point]] tables or --readings FILE\n");
    // A file that cannot be read: 3.
    const auto missing = Cli({"calibrate", dir_ + "/none.toml"});
    EXPECT_EQ(missing.status, kExitIo);
    EXPECT_EQ(missing.err, "quelvarin-cli: " + dir_ + "/none.toml: cannot read: No such file or directory\n");
    const auto noReadings = Cli({"calibrate", "--readings", dir_ + "/none.csv", run});
    EXPECT_EQ(noReadings.status, kExitIo);
    // Usage.
    EXPECT_EQ(Cli({"calibrate"}).status, kExitUsage);
    EXPECT_EQ(Cli({"calibrate", run, "--unit", "X"}).status, kExitUsage);
    const auto help = Cli({"calibrate", "--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_NE(help.out.find("Exit status: 0 when every point of every UUT passes"), std::string::npos);
}

TEST_F(CalibrateCommand, FitsAndSavesTheUutsCoefficients) {
    // Readings on the IEC 60751 curve: the fit gives its coefficients back.
    const Curve& pt = BuiltInCurve(SensorType::PT100);
    std::string run = "[run]\ntitle = \"Run 7\"\nlaboratory = \"Shop\"\ndate = \"2026-12-13\"\n" + kQuiet +
                      "[[uut]]\nid = \"TT-1\"\nsensor = \"PT100\"\nquantity = \"ohms\"\nclass = \"A\"\n";
    for (double t : {0.0, 100.0, 200.0}) {
        const std::string r = NumberToText(pt.Value(t));
        for (const std::string& part : {"[[point]]\nsetpoint = " + NumberToText(t), "\nreference = [" + r,
                                        "]\nTT-1 = [" + r, std::string("]\n")}) {
            run += part;
        }
    }
    // As-left points win over as-found ones: these would fit another curve.
    run += "[[point]]\nsetpoint = 0\nphase = \"as-left\"\nreference = [100]\nTT-1 = [100]\n";
    const std::string asLeftOnly = Write("left.toml", run);
    const auto left = Cli({"calibrate", "--fit", "cvd", asLeftOnly});
    EXPECT_EQ(left.status, kExitError);  // one point cannot fit R0, A and B
    EXPECT_NE(left.err.find("TT-1: cannot fit: "), std::string::npos) << left.err;

    const std::string path = Write("run.toml", run.substr(0, run.rfind("[[point]]")));
    const std::string sensors = dir_ + "/sensors.toml";
    const auto fit = Cli({"calibrate", "--fit", "cvd", "--sensors", sensors, "--save", "TT-1 new", path});
    EXPECT_EQ(fit.status, kExitOk) << fit.err;
    EXPECT_NE(fit.out.find("\n# fit of TT-1 (cvd)\n[[sensor]]\nname = \"TT-1 new\"\nkind = \"cvd\"\n"
                           "certificate = \"Run 7, Shop, 2026-12-13\"\nr0 = 100.0\nA = 0.0039083\n"
                           "B = -5.775e-07\n"),
              std::string::npos)
        << fit.out;
    EXPECT_NE(fit.out.find("# saved as 'TT-1 new' in " + sensors + "\n"), std::string::npos) << fit.out;
    const SensorsRead saved = ReadSensorsFile(sensors);
    ASSERT_TRUE(saved.file);
    ASSERT_EQ(saved.file->profiles.size(), 1u);
    EXPECT_EQ(saved.file->profiles[0].certificate, "Run 7, Shop, 2026-12-13");

    EXPECT_EQ(Cli({"calibrate", "--save", "X", path}).status, kExitUsage);  // --save needs --fit
    for (const char* kind : {"its90", "curve"}) {
        const auto needsOptions = Cli({"calibrate", "--fit", kind, path});
        EXPECT_EQ(needsOptions.status, kExitUsage) << kind;
        EXPECT_NE(needsOptions.err.find("use quelvarin-cli fit"), std::string::npos) << needsOptions.err;
    }
    const auto tc = Cli({"calibrate", "--fit", "thermocouple", path});
    EXPECT_EQ(tc.status, kExitUsage);
    EXPECT_NE(tc.err.find("no UUT of the run reads a thermocouple"), std::string::npos);
}

TEST_F(CalibrateCommand, ProfilesFromTheSensorsFile) {
    // The published certificate's SPRT read in W against a calibrated
    // thermocouple read in mV, its class that of its type.
    const std::string published = std::string(QUELVARIN_TEST_DATA) + "/published.toml";
    const std::string sprt = Write("sprt.toml", R"([run]
unit = "K"
[reference]
sensor = "sprt"
quantity = "w"
U = 0.002
[[uut]]
id = "tc"
sensor = "K cal"
quantity = "mV"
class = "1"
[[point]]
setpoint = 231.928
reference = [1.8925127]
tc = [9.4]
)");
    const auto sprtRun = Cli({"calibrate", "--sensors", published, sprt});
    EXPECT_EQ(sprtRun.status, kExitOk) << sprtRun.err;
    EXPECT_NE(sprtRun.out.find("505.078\tas-found\t505.077\ttc\t9.40000\t"), std::string::npos) << sprtRun.out;
    EXPECT_NE(sprtRun.out.find("\t1.500\tpass\n"), std::string::npos) << sprtRun.out;

    const std::string data = std::string(QUELVARIN_TEST_DATA) + "/calibration";
    const std::string run = data + "/example.toml";
    const auto noFile = Cli({"calibrate", "--sensors", dir_ + "/none.toml", run});
    EXPECT_EQ(noFile.status, kExitUsage);
    EXPECT_NE(noFile.err.find("none.toml: cannot read"), std::string::npos) << noFile.err;
    const std::string empty = Write("sensors.toml", "");
    const auto unknown = Cli({"calibrate", "--sensors", empty, run});
    EXPECT_EQ(unknown.status, kExitUsage);
    EXPECT_EQ(unknown.err, "quelvarin-cli: " + run +
                               ":8:10: unknown sensor \"REF-1\": it is no built-in sensor and "
                               "no profile of " +
                               empty + " has that name\n");
}

}  // namespace
}  // namespace quelvarin
