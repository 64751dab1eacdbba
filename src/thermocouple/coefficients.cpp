#include "thermocouple/coefficients.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "values/power_sum.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr auto kLit = Form::Literal;

// Types K, T, J, N, E, R, S and B: the ITS-90 reference functions of
// IEC 60584-1:1995 (NIST Monograph 175 / SRD 60). Each millivolt coefficient of
// the standard times 1000, so these sets give microvolts: c_i in µV / °C^i.
// Types C, D, A and L: the calculator's built-in sets; D's are in mV / °C^i.

// The tables keep the layout of the published ones.
// clang-format off
// Set K1, -270 <= t <= 0 °C; µV / °C^i.
constexpr Term kK1[] = {
    //  i  mantissa          power of ten
    { 1, "3.9450128025",     1},
    { 2, "2.3622373598",    -2},
    { 3, "-3.2858906784",   -4},
    { 4, "-4.9904828777",   -6},
    { 5, "-6.7509059173",   -8},
    { 6, "-5.7410327428",  -10},
    { 7, "-3.1088872894",  -12},
    { 8, "-1.0451609365",  -14},
    { 9, "-1.9889266878",  -17},
    {10, "-1.6322697486",  -20},
};

// Set K2, 0 < t <= 1372 °C; µV / °C^i.
constexpr Term kK2[] = {
    //  i  mantissa          power of ten
    { 0, "-1.7600413686",    1},
    { 1, "3.8921204975",     1},
    { 2, "1.8558770032",    -2},
    { 3, "-9.9457592874",   -5},
    { 4, "3.1840945719",    -7},
    { 5, "-5.6072844889",  -10},
    { 6, "5.6075059059",   -13},
    { 7, "-3.2020720003",  -16},
    { 8, "9.7151147152",   -20},
    { 9, "-1.2104721275",  -23},
};

// Set T1, -270 <= t <= 0 °C; µV / °C^i.
constexpr Term kT1[] = {
    //  i  mantissa          power of ten
    { 1, "3.8748106364",    1},
    { 2, "4.4194434347",   -2},
    { 3, "1.1844323105",   -4},
    { 4, "2.0032973554",   -5},
    { 5, "9.0138019559",   -7},
    { 6, "2.2651156593",   -8},
    { 7, "3.6071154205",  -10},
    { 8, "3.8493939883",  -12},
    { 9, "2.8213521925",  -14},
    {10, "1.4251594779",  -16},
    {11, "4.8768662286",  -19},
    {12, "1.079553927",   -21},
    {13, "1.3945027062",  -24},
    {14, "7.9795153927",  -28},
};

// Set T2, 0 < t <= 400 °C; µV / °C^i.
constexpr Term kT2[] = {
    //  i  mantissa          power of ten
    { 1, "3.8748106364",     1},
    { 2, "3.329222788",     -2},
    { 3, "2.0618243404",    -4},
    { 4, "-2.1882256846",   -6},
    { 5, "1.0996880928",    -8},
    { 6, "-3.0815758772",  -11},
    { 7, "4.547913529",    -14},
    { 8, "-2.7512901673",  -17},
};

// Set J1, -210 <= t <= 760 °C; µV / °C^i.
constexpr Term kJ1[] = {
    //  i  mantissa          power of ten
    { 1, "5.0381187815",     1},
    { 2, "3.047583693",     -2},
    { 3, "-8.568106572",    -5},
    { 4, "1.3228195295",    -7},
    { 5, "-1.7052958337",  -10},
    { 6, "2.0948090697",   -13},
    { 7, "-1.2538395336",  -16},
    { 8, "1.5631725697",   -20},
};

// Set J2, 760 < t <= 1200 °C; µV / °C^i.
constexpr Term kJ2[] = {
    //  i  mantissa          power of ten
    { 0, "2.9645625681",     5},
    { 1, "-1.4976127786",    3},
    { 2, "3.1787103924",     0},
    { 3, "-3.1847686701",   -3},
    { 4, "1.5720819004",    -6},
    { 5, "-3.0691369056",  -10},
};

// Set N1, -270 <= t <= 0 °C; µV / °C^i.
constexpr Term kN1[] = {
    //  i  mantissa          power of ten
    { 1, "2.6159105962",     1},
    { 2, "1.0957484228",    -2},
    { 3, "-9.3841111554",   -5},
    { 4, "-4.6412039759",   -8},
    { 5, "-2.6303357716",   -9},
    { 6, "-2.2653438003",  -11},
    { 7, "-7.6089300791",  -14},
    { 8, "-9.3419667835",  -17},
};

// Set N2, 0 < t <= 1300 °C; µV / °C^i.
constexpr Term kN2[] = {
    //  i  mantissa          power of ten
    { 1, "2.5929394601",     1},
    { 2, "1.571014188",     -2},
    { 3, "4.3825627237",    -5},
    { 4, "-2.5261169794",   -7},
    { 5, "6.4311819339",   -10},
    { 6, "-1.0063471519",  -12},
    { 7, "9.9745338992",   -16},
    { 8, "-6.0863245607",  -19},
    { 9, "2.0849229339",   -22},
    {10, "-3.0682196151",  -26},
};

// Set E1, -270 <= t <= 0 °C; µV / °C^i.
constexpr Term kE1[] = {
    //  i  mantissa          power of ten
    { 1, "5.8665508708",     1},
    { 2, "4.5410977124",    -2},
    { 3, "-7.7998048686",   -4},
    { 4, "-2.5800160843",   -5},
    { 5, "-5.9452583057",   -7},
    { 6, "-9.3214058667",   -9},
    { 7, "-1.0287605534",  -10},
    { 8, "-8.0370123621",  -13},
    { 9, "-4.3979497391",  -15},
    {10, "-1.6414776355",  -17},
    {11, "-3.9673619516",  -20},
    {12, "-5.5827328721",  -23},
    {13, "-3.4657842013",  -26},
};

// Set E2, 0 < t <= 1000 °C; µV / °C^i.
constexpr Term kE2[] = {
    //  i  mantissa          power of ten
    { 1, "5.866550871",      1},
    { 2, "4.5032275582",    -2},
    { 3, "2.8908407212",    -5},
    { 4, "-3.3056896652",   -7},
    { 5, "6.502440327",    -10},
    { 6, "-1.9197495504",  -13},
    { 7, "-1.2536600497",  -15},
    { 8, "2.1489217569",   -18},
    { 9, "-1.4388041782",  -21},
    {10, "3.5960899481",   -25},
};

// Set R1, -50 <= t <= 1064.18 °C; µV / °C^i.
constexpr Term kR1[] = {
    //  i  mantissa          power of ten
    { 1, "5.28961729765",     0},
    { 2, "1.39166589782",    -2},
    { 3, "-2.38855693017",   -5},
    { 4, "3.56916001063",    -8},
    { 5, "-4.62347666298",  -11},
    { 6, "5.00777441034",   -14},
    { 7, "-3.73105886191",  -17},
    { 8, "1.57716482367",   -20},
    { 9, "-2.81038625251",  -24},
};

// Set R2, 1064.18 < t <= 1664.5 °C; µV / °C^i.
constexpr Term kR2[] = {
    //  i  mantissa          power of ten
    { 0, "2.95157925316",     3},
    { 1, "-2.52061251332",    0},
    { 2, "1.59564501865",    -2},
    { 3, "-7.64085947576",   -6},
    { 4, "2.05305291024",    -9},
    { 5, "-2.93359668173",  -13},
};

// Set R3, 1664.5 < t <= 1768.1 °C; µV / °C^i.
constexpr Term kR3[] = {
    //  i  mantissa          power of ten
    { 0, "1.52232118209",     5},
    { 1, "-2.68819888545",    2},
    { 2, "1.71280280471",    -1},
    { 3, "-3.45895706453",   -5},
    { 4, "-9.34633971046",  -12},
};

// Set S1, -50 <= t <= 1064.18 °C; µV / °C^i.
constexpr Term kS1[] = {
    //  i  mantissa          power of ten
    { 1, "5.40313308631",     0},
    { 2, "1.2593428974",     -2},
    { 3, "-2.32477968689",   -5},
    { 4, "3.22028823036",    -8},
    { 5, "-3.31465196389",  -11},
    { 6, "2.55744251786",   -14},
    { 7, "-1.25068871393",  -17},
    { 8, "2.71443176145",   -21},
};

// Set S2, 1064.18 < t <= 1664.5 °C; µV / °C^i.
constexpr Term kS2[] = {
    //  i  mantissa          power of ten
    { 0, "1.32900444085",     3},
    { 1, "3.34509311344",     0},
    { 2, "6.54805192818",    -3},
    { 3, "-1.64856259209",   -6},
    { 4, "1.29989605174",   -11},
};

// Set S3, 1664.5 < t <= 1768.1 °C; µV / °C^i.
constexpr Term kS3[] = {
    //  i  mantissa          power of ten
    { 0, "1.46628232636",     5},
    { 1, "-2.58430516752",    2},
    { 2, "1.63693574641",    -1},
    { 3, "-3.30439046987",   -5},
    { 4, "-9.43223690612",  -12},
};

// Set B1, 0 <= t <= 630.615 °C; µV / °C^i.
constexpr Term kB1[] = {
    //  i  mantissa          power of ten
    { 1, "-2.4650818346",   -1},
    { 2, "5.9040421171",    -3},
    { 3, "-1.3257931636",   -6},
    { 4, "1.5668291901",    -9},
    { 5, "-1.694452924",   -12},
    { 6, "6.2990347094",   -16},
};

// Set B2, 630.615 < t <= 1820 °C; µV / °C^i.
constexpr Term kB2[] = {
    //  i  mantissa          power of ten
    { 0, "-3.8938168621",    3},
    { 1, "2.857174747",      1},
    { 2, "-8.4885104785",   -2},
    { 3, "1.5785280164",    -4},
    { 4, "-1.6835344864",   -7},
    { 5, "1.1109794013",   -10},
    { 6, "-4.4515431033",  -14},
    { 7, "9.8975640821",   -18},
    { 8, "-9.3791330289",  -22},
};

// Set C1, 0 <= t <= 630.615 °C; µV / °C^i.
constexpr Term kC1[] = {
    //  i  mantissa          power of ten
    { 1, "1.3406032",     1, kLit},
    { 2, "1.1924992",    -2, kLit},
    { 3, "-7.9806354",   -6, kLit},
    { 4, "-5.0787515",   -9},
    { 5, "1.3164197",   -11},
    { 6, "-7.9197332",  -15},
};

// Set C2, 630.615 < t <= 2315 °C; µV / °C^i.
constexpr Term kC2[] = {
    //  i  mantissa          power of ten
    { 0, "4.0528823",     2, kLit},
    { 1, "1.1509355",     1, kLit},
    { 2, "1.5696453",    -2, kLit},
    { 3, "-1.3704412",   -5, kLit},
    { 4, "5.2290873",    -9},
    { 5, "-9.2082758",  -13},
    { 6, "4.5245112",   -17},
};

// Set D1, 0 <= t <= 783 °C; mV / °C^i.
constexpr Term kD1[] = {
    //  i  mantissa          power of ten
    { 1, "9.5821929",    -3, kLit},
    { 2, "2.0068731",    -5, kLit},
    { 3, "-1.3786121",   -8, kLit},
    { 4, "-1.1620542",  -11},
    { 5, "3.98753",     -14},
    { 6, "-4.2429757",  -17},
    { 7, "1.6821225",   -20},
};

// Set D2, 783 < t <= 2315 °C; mV / °C^i.
constexpr Term kD2[] = {
    //  i  mantissa          power of ten
    { 0, "2.2097354",     0, kLit},
    { 1, "-1.4500612",   -3, kLit},
    { 2, "4.2898234",    -5, kLit},
    { 3, "-4.2816409",   -8, kLit},
    { 4, "2.4132609",   -11},
    { 5, "-8.1885541",  -15},
    { 6, "1.5873209",   -18},
    { 7, "-1.4320975",  -22},
};

// Set A1, 0 <= t <= 2500 °C; µV / °C^i.
constexpr Term kA1[] = {
    //  i  mantissa          power of ten
    { 0, "7.1564735",    -1, kLit},
    { 1, "1.1951905",     1, kLit},
    { 2, "1.6672625",    -2, kLit},
    { 3, "-2.8287807",   -5, kLit},
    { 4, "2.8397839",    -8, kLit},
    { 5, "-1.8505007",  -11},
    { 6, "7.3632123",   -15},
    { 7, "-1.6148878",  -18},
    { 8, "1.4901679",   -22},
};

// Set L1, -200 <= t <= 900 °C; µV / °C^i.
constexpr Term kL1[] = {
    //  i  mantissa          power of ten
    { 1, "5.171089598",     1, kLit},
    { 2, "2.787113678",    -2, kLit},
    { 3, "-1.043996689",   -4, kLit},
    { 4, "3.685483483",    -7},
    { 5, "-8.751008267",  -10},
    { 6, "-2.082014998",  -12},
    { 7, "2.178467727",   -14},
    { 8, "-6.589869604",  -17},
    { 9, "1.036698719",   -19},
    {10, "-9.121218528",  -23},
    {11, "4.247340152",   -26},
    {12, "-8.14181198",   -30},
};

// Set K2's exponential term a0 * exp(a1 * (t - a2)^2): a0 in µV, a1 per °C²,
// a2 in °C. The power column carries no meaning here.
constexpr Term kK2Exponential[] = {
    {0, "1.185976", 2},
    {0, "-1.183432", -4},
    {0, "1.269686", 2},
};

constexpr CoefficientSet kSets[kSetCount] = {
    {SensorType::K, SetLabel::K1, "K1", -270, true, 0, EmfUnit::Microvolt, kK1, {}},
    {SensorType::K, SetLabel::K2, "K2", 0, false, 1372, EmfUnit::Microvolt, kK2, kK2Exponential},
    {SensorType::T, SetLabel::T1, "T1", -270, true, 0, EmfUnit::Microvolt, kT1, {}},
    {SensorType::T, SetLabel::T2, "T2", 0, false, 400, EmfUnit::Microvolt, kT2, {}},
    {SensorType::J, SetLabel::J1, "J1", -210, true, 760, EmfUnit::Microvolt, kJ1, {}},
    {SensorType::J, SetLabel::J2, "J2", 760, false, 1200, EmfUnit::Microvolt, kJ2, {}},
    {SensorType::N, SetLabel::N1, "N1", -270, true, 0, EmfUnit::Microvolt, kN1, {}},
    {SensorType::N, SetLabel::N2, "N2", 0, false, 1300, EmfUnit::Microvolt, kN2, {}},
    {SensorType::E, SetLabel::E1, "E1", -270, true, 0, EmfUnit::Microvolt, kE1, {}},
    {SensorType::E, SetLabel::E2, "E2", 0, false, 1000, EmfUnit::Microvolt, kE2, {}},
    {SensorType::R, SetLabel::R1, "R1", -50, true, 1064.18, EmfUnit::Microvolt, kR1, {}},
    {SensorType::R, SetLabel::R2, "R2", 1064.18, false, 1664.5, EmfUnit::Microvolt, kR2, {}},
    {SensorType::R, SetLabel::R3, "R3", 1664.5, false, 1768.1, EmfUnit::Microvolt, kR3, {}},
    {SensorType::S, SetLabel::S1, "S1", -50, true, 1064.18, EmfUnit::Microvolt, kS1, {}},
    {SensorType::S, SetLabel::S2, "S2", 1064.18, false, 1664.5, EmfUnit::Microvolt, kS2, {}},
    {SensorType::S, SetLabel::S3, "S3", 1664.5, false, 1768.1, EmfUnit::Microvolt, kS3, {}},
    {SensorType::B, SetLabel::B1, "B1", 0, true, 630.615, EmfUnit::Microvolt, kB1, {}},
    {SensorType::B, SetLabel::B2, "B2", 630.615, false, 1820, EmfUnit::Microvolt, kB2, {}},
    {SensorType::C, SetLabel::C1, "C1", 0, true, 630.615, EmfUnit::Microvolt, kC1, {}},
    {SensorType::C, SetLabel::C2, "C2", 630.615, false, 2315, EmfUnit::Microvolt, kC2, {}},
    {SensorType::D, SetLabel::D1, "D1", 0, true, 783, EmfUnit::Millivolt, kD1, {}},
    {SensorType::D, SetLabel::D2, "D2", 783, false, 2315, EmfUnit::Millivolt, kD2, {}},
    {SensorType::A, SetLabel::A1, "A1", 0, true, 2500, EmfUnit::Microvolt, kA1, {}},
    {SensorType::L, SetLabel::L1, "L1", -200, true, 900, EmfUnit::Microvolt, kL1, {}},
};
// clang-format on

double FormCoefficient(const Term& term) {
    const double m = *TextToNumber(term.mantissa);
    switch (term.form) {
        case Form::Literal: return *TextToNumber(std::string(term.mantissa) + "e" + std::to_string(term.exponent));
        case Form::Standard: break;
    }
    if (term.exponent == 0) return m;
    if (term.exponent == 1) return m * 10.0;
    if (term.exponent == 2) return m * 100.0;
    return std::pow(10.0, term.exponent) * m;
}

// The doubles of every set, formed once.
struct FormedSet {
    int firstPower = 0;
    int lastPower = 0;
    std::array<double, 15> c{};  // indexed by power
    bool hasExponential = false;
    double a0 = 0, a1 = 0, a2 = 0;
};

const std::array<FormedSet, kSetCount>& Formed() {
    static const std::array<FormedSet, kSetCount> formed = [] {
        std::array<FormedSet, kSetCount> all{};
        for (std::size_t s = 0; s < all.size(); ++s) {
            const CoefficientSet& set = kSets[s];
            FormedSet& f = all[s];
            f.firstPower = set.terms.front().power;
            f.lastPower = set.terms.back().power;
            for (const Term& term : set.terms) {
                f.c[static_cast<std::size_t>(term.power)] = FormCoefficient(term);
            }
            if (!set.exponential.empty()) {
                f.hasExponential = true;
                f.a0 = FormCoefficient(set.exponential[0]);
                f.a1 = FormCoefficient(set.exponential[1]);
                f.a2 = FormCoefficient(set.exponential[2]);
            }
        }
        return all;
    }();
    return formed;
}

// Each set's row sits at its label's index, so a label finds its set directly.
constexpr bool RowsAtTheirLabels() {
    for (int i = 0; i < kSetCount; ++i) {
        if (static_cast<int>(kSets[i].label) != i) return false;
    }
    return true;
}
static_assert(RowsAtTheirLabels());

// Every label in the order of the table; a type's sets are one run of it.
constexpr std::array<SetLabel, kSetCount> kLabels = [] {
    std::array<SetLabel, kSetCount> labels{};
    for (int i = 0; i < kSetCount; ++i) labels[static_cast<std::size_t>(i)] = kSets[i].label;
    return labels;
}();

// The first row and the number of rows of each thermocouple type, from the
// type column of the table.
struct SetRun {
    std::size_t first = 0;
    std::size_t count = 0;
};
constexpr std::array<SetRun, kThermocoupleCount> kRuns = [] {
    std::array<SetRun, kThermocoupleCount> runs{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSetCount); ++i) {
        SetRun& run = runs[static_cast<std::size_t>(kSets[i].type)];
        if (run.count == 0) run.first = i;
        ++run.count;
    }
    return runs;
}();

// K2's term a0 · exp(a1 · (t - a2)²).
double ExponentialTerm(const FormedSet& f, double t) { return f.a0 * std::exp(f.a1 * Square(t - f.a2)); }

}  // namespace

const CoefficientSet& GetSet(SetLabel label) { return kSets[static_cast<std::size_t>(label)]; }

double EvaluateSet(const CoefficientSet& set, double t) {
    // std::pow took over a quarter of a batch's time; PowerSums gives its
    // powers bit for bit at a fraction of the cost.
    const FormedSet& f = Formed()[static_cast<std::size_t>(set.label)];
    double sum = PowerSum(t, f.c, f.firstPower, f.lastPower);
    if (f.hasExponential) sum += ExponentialTerm(f, t);
    return sum;
}

double EvaluateSetWithPow(const CoefficientSet& set, double t) {
    const FormedSet& f = Formed()[static_cast<std::size_t>(set.label)];
    double sum = f.firstPower == 0 ? f.c[0] : f.c[1] * t;
    for (int i = f.firstPower + 1; i <= f.lastPower; ++i) {
        const double power = i == 1 ? t : std::pow(t, i);
        sum += power * f.c[static_cast<std::size_t>(i)];
    }
    if (f.hasExponential) sum += ExponentialTerm(f, t);
    return sum;
}

void EvaluateSet(const CoefficientSet& set, std::span<const double> t, std::span<double> e) {
    const FormedSet& f = Formed()[static_cast<std::size_t>(set.label)];
    PowerSums(t, f.c, f.firstPower, f.lastPower, e);
    if (f.hasExponential) {
        for (std::size_t j = 0; j < t.size(); ++j) e[j] += ExponentialTerm(f, t[j]);
    }
}

double EvaluateSlope(const CoefficientSet& set, double t) {
    const FormedSet& f = Formed()[static_cast<std::size_t>(set.label)];
    double slope = 0.0;
    for (int i = f.lastPower; i >= 1; --i) slope = slope * t + i * f.c[static_cast<std::size_t>(i)];
    if (f.hasExponential) {
        const double d = t - f.a2;
        slope += f.a0 * std::exp(f.a1 * d * d) * 2.0 * f.a1 * d;
    }
    return slope;
}

// The slope's polynomial part: Horner's form over i * c_i, the same
// operations for one t and for many.
[[gnu::always_inline]] inline double SlopeStep(double slope, double t, double ic) { return slope * t + ic; }

void EvaluateSetAndSlope(const CoefficientSet& set, std::span<const double> t, std::span<double> e,
                         std::span<double> slope) {
    const FormedSet& f = Formed()[static_cast<std::size_t>(set.label)];
    PowerSums(t, f.c, f.firstPower, f.lastPower, e);
    const std::size_t n = t.size();
    for (std::size_t j = 0; j < n; ++j) slope[j] = 0.0;
    for (int i = f.lastPower; i >= 1; --i) {
        const double ic = i * f.c[static_cast<std::size_t>(i)];
        for (std::size_t j = 0; j < n; ++j) slope[j] = SlopeStep(slope[j], t[j], ic);
    }
    if (f.hasExponential) {
        for (std::size_t j = 0; j < n; ++j) {
            const double d = t[j] - f.a2;
            const double term = ExponentialTerm(f, t[j]);
            e[j] += term;
            slope[j] += term * 2.0 * f.a1 * d;
        }
    }
}

std::pair<double, double> EvaluateSetAndSlope(const CoefficientSet& set, double t) {
    const FormedSet& f = Formed()[static_cast<std::size_t>(set.label)];
    double e = PowerSum(t, f.c, f.firstPower, f.lastPower);
    double slope = 0.0;
    for (int i = f.lastPower; i >= 1; --i) slope = SlopeStep(slope, t, i * f.c[static_cast<std::size_t>(i)]);
    if (f.hasExponential) {
        const double d = t - f.a2;
        const double term = ExponentialTerm(f, t);
        e += term;
        slope += term * 2.0 * f.a1 * d;
    }
    return {e, slope};
}

namespace {

// The published decimals of every set, formed once.
struct ExactSet {
    int firstPower = 0;
    int lastPower = 0;
    std::array<mpq_class, 15> c{};
};

const std::array<ExactSet, kSetCount>& ExactSets() {
    static const std::array<ExactSet, kSetCount> sets = [] {
        std::array<ExactSet, kSetCount> all{};
        for (std::size_t s = 0; s < all.size(); ++s) {
            const CoefficientSet& set = kSets[s];
            all[s].firstPower = set.terms.front().power;
            all[s].lastPower = set.terms.back().power;
            for (const Term& term : set.terms) {
                all[s].c[static_cast<std::size_t>(term.power)] =
                    *DecimalOf(std::string(term.mantissa) + "e" + std::to_string(term.exponent));
            }
        }
        return all;
    }();
    return sets;
}

}  // namespace

Exact ExactEvaluateSet(const CoefficientSet& set, const mpq_class& t) {
    if (!set.exponential.empty()) return std::nullopt;  // K2: irrational, never a tie
    const ExactSet& f = ExactSets()[static_cast<std::size_t>(set.label)];
    mpq_class sum = 0;
    for (int i = f.lastPower; i >= 0; --i) sum = sum * t + f.c[static_cast<std::size_t>(i)];
    return sum;
}

Exact ExactEvaluateSlope(const CoefficientSet& set, const mpq_class& t) {
    if (!set.exponential.empty()) return std::nullopt;
    const ExactSet& f = ExactSets()[static_cast<std::size_t>(set.label)];
    mpq_class slope = 0;
    for (int i = f.lastPower; i >= 1; --i) slope = slope * t + i * f.c[static_cast<std::size_t>(i)];
    return slope;
}

Num EvaluateSet(const CoefficientSet& set, Num t) { return t.ok() ? Num(EvaluateSet(set, t.value())) : Num(); }

Num ReferenceEmf(SensorType type, Num t) {
    if (!t.ok()) return Num();
    const CoefficientSet* set = SelectSet(type, t.value());
    if (!set) return Num();
    const Num e = EvaluateSet(*set, t);
    return set->unit == EmfUnit::Millivolt ? e * 1000.0 : e;
}

std::span<const SetLabel> SetsOf(SensorType type) {
    if (!IsThermocouple(type)) return {};
    const SetRun& run = kRuns[ThermocoupleIndex(type)];
    return std::span<const SetLabel>(kLabels).subspan(run.first, run.count);
}

const CoefficientSet* SelectSet(SensorType type, double t) {
    for (SetLabel label : SetsOf(type)) {
        const CoefficientSet& set = GetSet(label);
        const bool aboveLower = set.lowerIncluded ? t >= set.lower : t > set.lower;
        if (aboveLower && t <= set.upper) return &set;
    }
    return nullptr;
}

TemperatureRange RangeOf(SensorType type) {
    if (!IsThermocouple(type)) return kRtdRange;
    const auto sets = SetsOf(type);
    return {GetSet(sets.front()).lower, GetSet(sets.back()).upper};
}

}  // namespace quelvarin
