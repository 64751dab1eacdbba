// fit KIND POINT...: coefficients from calibration points, printed as the
// profile's [[sensor]] block with each point's residual, and saved into the
// sensors file on request.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "cli/commands.h"
#include "cli/profiles_cli.h"
#include "cli/rtd_cli.h"
#include "explain/why_error.h"
#include "files/user_file.h"
#include "fit/fit.h"
#include "profiles/profile.h"
#include "profiles/sensors_file.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kSensorsFileOption{"--sensors", "FILE",
                                        "the sensors file to save into (default:\n"
                                        "$XDG_CONFIG_HOME/quelvarin/sensors.toml)"};
constexpr OptionSpec kNameOption{"--name", "NAME", "the fitted profile's name (default: fitted)"};
constexpr OptionSpec kSaveOption{"--save", "NAME",
                                 "add the profile to the sensors file as NAME, or replace\n"
                                 "the profile of that name (of the same kind: its\n"
                                 "certificate and range stay); every other line stays as it was"};
constexpr OptionSpec kReplaceOption{"--replace", "", "let --save replace a profile of another kind"};
constexpr OptionSpec kSubrangeOption{"--range", "N", "its90: the ITS-90 sub-range, 4 to 11"};
constexpr OptionSpec kRtpwOption{"--rtpw", "R", "its90: the resistance at the triple point of water, ohms"};
constexpr OptionSpec kResistanceOption{"--resistance", "", "its90: the points' values are ohms, not W"};
constexpr OptionSpec kTypeOption{"--type", "X", "thermocouple: the type, K T J N E R S B C D A L"};
constexpr OptionSpec kDegreeOption{"--degree", "N",
                                   "thermocouple, curve: the deviation polynomial's degree,\n"
                                   "1 to 4 (curve: 0 to 4; default: as many coefficients as\n"
                                   "points, at most 3)"};
constexpr OptionSpec kCurveOption{"--curve", "NAME",
                                  "curve: the standard curve the sensor deviates from\n(pt392 ... cu10)"};
constexpr OptionSpec kFitR0Option{kR0Option.name, kR0Option.valueName,
                                  "curve: the sensor's R0, ohms at 0 C (default: the\ncurve's usual one)"};
constexpr OptionSpec kT0Option{"--t0", "T", "beta: the temperature R0 belongs to (default 25 \u00B0C)"};
constexpr OptionSpec kValidRangeOption{"--valid-range", "LO:HI",
                                       "the range the profile serves, in the --unit, when wider\n"
                                       "than the points' span (default: from the lowest to the\n"
                                       "highest point)"};
constexpr OptionSpec kOptions[] = {kSensorsFileOption, kNameOption,     kSaveOption,        kReplaceOption,
                                   kUnitOption,        kSubrangeOption, kRtpwOption,        kResistanceOption,
                                   kTypeOption,        kDegreeOption,   kRefJunctionOption, kT0Option,
                                   kCurveOption,       kFitR0Option,    kValidRangeOption,  kEndOfOptions};

// The kinds an option belongs to.
struct OptionKinds {
    const OptionSpec& option;
    std::vector<CurveKind> kinds;
};

std::string KindChoices() {
    std::string list;
    for (CurveKind k : kCurveKinds) {
        if (!list.empty()) list += ' ';
        list += KindName(k);
    }
    return list;
}

std::optional<double> NumberOption(const ParsedArgs& a, const OptionSpec& option) {
    const auto text = a.value(option.name);
    if (!text) return std::nullopt;
    const auto x = TextToNumber(*text);
    if (!x || !std::isfinite(*x)) {
        throw UsageError{std::string(option.name) + " needs a number, not " + QuoteValue(*text)};
    }
    return x;
}

std::optional<int> WholeOption(const ParsedArgs& a, const OptionSpec& option, int lowest, int highest) {
    const auto text = a.value(option.name);
    if (!text) return std::nullopt;
    int v = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (error != std::errc() || end != text->data() + text->size() || v < lowest || v > highest) {
        throw UsageError{std::string(option.name) + " takes a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + ", not " + QuoteValue(*text)};
    }
    return v;
}

FitRequest RequestOf(const ParsedArgs& a, CurveKind kind, TemperatureUnit unit) {
    const OptionKinds belongs[] = {
        {kSubrangeOption, {CurveKind::Its90}},
        {kRtpwOption, {CurveKind::Its90}},
        {kResistanceOption, {CurveKind::Its90}},
        {kTypeOption, {CurveKind::Thermocouple}},
        {kDegreeOption, {CurveKind::Thermocouple, CurveKind::NamedCurve}},
        {kRefJunctionOption, {CurveKind::Thermocouple}},
        {kT0Option, {CurveKind::Beta}},
        {kCurveOption, {CurveKind::NamedCurve}},
        {kFitR0Option, {CurveKind::NamedCurve}},
    };
    for (const OptionKinds& o : belongs) {
        if (a.has(o.option.name) && std::find(o.kinds.begin(), o.kinds.end(), kind) == o.kinds.end()) {
            std::string kinds;
            for (CurveKind k : o.kinds) kinds += (kinds.empty() ? "" : " and ") + std::string(KindName(k));
            throw UsageError{std::string(o.option.name) + " applies to " + kinds + " fits only"};
        }
    }
    FitRequest r;
    r.kind = kind;
    r.unit = unit;
    r.significantDigits = 10;
    if (kind == CurveKind::Its90) {
        const auto subrange = WholeOption(a, kSubrangeOption, kFirstSubrange, kLastSubrange);
        if (!subrange) throw UsageError{"its90 needs --range N, the sub-range (4 to 11)"};
        const auto rtpw = NumberOption(a, kRtpwOption);
        if (!rtpw) throw UsageError{"its90 needs --rtpw R, the resistance at the triple point of water"};
        r.subrange = *subrange;
        r.rtpw = *rtpw;
        r.resistance = a.has(kResistanceOption.name);
    }
    if (kind == CurveKind::Thermocouple) {
        const auto type = a.value(kTypeOption.name);
        if (!type) throw UsageError{"thermocouple needs --type X, one of K T J N E R S B C D A L"};
        const auto sensor = SensorFromName(*type);
        if (!sensor || !IsThermocouple(*sensor)) {
            throw UsageError{"--type takes a thermocouple type, one of K T J N E R S B C D A L, not " +
                             QuoteValue(*type)};
        }
        r.type = *sensor;
        r.degree = WholeOption(a, kDegreeOption, 1, static_cast<int>(kMaxDeviationTerms) - 1);
        if (const auto junction = ReferenceJunctionOf(a)) r.junction = ToCelsius(*junction, unit);
    }
    if (kind == CurveKind::NamedCurve) {
        const auto name = a.value(kCurveOption.name);
        if (!name) throw UsageError{"curve needs --curve NAME, one of " + RtdCurveNames()};
        const auto id = RtdCurveFromName(*name);
        if (!id) throw UsageError{"--curve takes one of " + RtdCurveNames() + ", not " + QuoteValue(*name)};
        r.curve = *id;
        r.r0 = R0Of(a, *id);
        r.degree = WholeOption(a, kDegreeOption, 0, static_cast<int>(kMaxDeviationTerms) - 1);
    }
    if (kind == CurveKind::Beta) {
        if (const auto t0 = NumberOption(a, kT0Option)) r.t0 = ToCelsius(*t0, unit);
    }
    if (const auto text = a.value(kValidRangeOption.name)) {
        const std::size_t colon = text->find(':');
        const auto lo = colon == std::string_view::npos ? std::nullopt : TextToNumber(text->substr(0, colon));
        const auto hi = colon == std::string_view::npos ? std::nullopt : TextToNumber(text->substr(colon + 1));
        if (!lo || !hi || !std::isfinite(*lo) || !std::isfinite(*hi) || !(*lo < *hi)) {
            throw UsageError{"--valid-range takes LO:HI, two temperatures from lower to higher, not " +
                             QuoteValue(*text)};
        }
        r.validRange = TemperatureRange{ToCelsius(*lo, unit), ToCelsius(*hi, unit)};
    }
    if (a.values.empty()) throw UsageError{"fit needs points, each as T=VALUE"};
    for (std::string_view v : a.values) {
        const std::size_t equals = v.find('=');
        if (equals == std::string_view::npos) {
            throw UsageError{std::string("a point is ") + (kind == CurveKind::Its90 ? "T=W or NAME=W" : "T=VALUE") +
                             ", not " + QuoteValue(v)};
        }
        PointRead read = ReadFitPoint(v.substr(0, equals), v.substr(equals + 1), kind, unit);
        if (!read.point) throw UsageError{read.problem};
        r.points.push_back(std::move(*read.point));
    }
    return r;
}

int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.empty()) throw UsageError{"fit needs KIND: " + KindChoices()};
    const auto kind = KindFromName(a.positional[0]);
    if (!kind) throw UsageError{"unknown kind " + QuoteValue(a.positional[0]) + "; choose one of: " + KindChoices()};
    const TemperatureUnit unit = UnitOf(a).value_or(TemperatureUnit::Celsius);

    const auto saveAs = a.value(kSaveOption.name);
    const auto named = a.value(kNameOption.name);
    if (saveAs && named && !SameName(*saveAs, *named)) {
        throw UsageError{"--name " + QuoteValue(*named) + " and --save " + QuoteValue(*saveAs) +
                         " name two profiles; give one name"};
    }
    std::string name(saveAs.value_or(named.value_or("fitted")));
    if (const auto problem = NameProblem(name)) throw UsageError{"the profile's name: " + EscapeText(*problem)};

    const FitRequest request = RequestOf(a, *kind, unit);
    const FitResult fit = Fit(request);
    if (!fit.calibration) {
        io.err.put("quelvarin-cli: cannot fit: " + fit.problem + "\n");
        return kExitUsage;
    }

    if (a.has(kReplaceOption.name) && !saveAs) throw UsageError{"--replace applies with --save only"};

    // The file is read before anything is printed, so a file that does not
    // read, or a profile that may not be replaced, leaves no output behind.
    std::string path;
    std::optional<SensorsFile> file;
    Profile profile{name, "", fit.range, *fit.calibration};
    std::optional<FittedPlace> place;
    std::optional<UserFileLock> lock;
    bool defaultFile = false;
    if (saveAs) {
        const auto named = a.value(kSensorsFileOption.name);
        if (named && named->empty()) throw UsageError{"--sensors needs a file name"};
        defaultFile = !named;
        path = named ? std::string(*named) : DefaultSensorsPath();
        if (path.empty()) throw UsageError{"there is no sensors file to save to: set XDG_CONFIG_HOME or HOME"};
        // Held from the read to the save: a program that respects the lock
        // waits rather than having its change refused.
        try {
            lock.emplace(path);
        } catch (const UserFileError& e) {
            io.err.put("quelvarin-cli: nothing saved: " + EscapeText(e.message) + "\n");
            return kExitIo;
        }
        // The file the user names to save into may be new.
        SensorsRead read = ReadSensorsFile(path, true);
        if (!read.file) {
            for (const FileProblem& p : read.problems) io.err.put("quelvarin-cli: " + EscapeText(p.text()) + "\n");
            io.err.put("quelvarin-cli: nothing saved\n");
            return read.unreadable ? kExitIo : kExitUsage;
        }
        file = std::move(read.file);
        place = PlaceFitted(*file, profile);
        if (place->otherKind && !a.has(kReplaceOption.name)) {
            io.err.put(OtherKindRefusal(path, file->profiles[*place->replaced], *kind));
            return kExitUsage;
        }
        profile = place->profile;
    }

    if (const auto problems = CheckProfile(profile); !problems.empty()) {
        io.err.put("quelvarin-cli: the fitted profile cannot serve: " + problems.front().message + "\n");
        return kExitUsage;
    }
    // The fit goes out before the save: output that cannot be written (a
    // closed or full standard output) stops here with nothing saved, and a
    // save that is done is always said.
    io.out.put(ProfileText(profile, 10) + ResidualLines(request, fit));
    io.out.flush();
    if (!file) return kExitOk;

    return SaveFittedProfile(*file, *place, defaultFile, io);
}

}  // namespace

const Command kFitCommand{
    "fit",
    "fit KIND [--sensors FILE] [--name NAME] [--save NAME] [OPTIONS] POINT...",
    "Fit a calibrated sensor's coefficients to calibration points and print\n"
    "its profile, then each point's residual; --save keeps it in the sensors file.",
    kOptions,
    1,
    "KIND:  cvd (R0, A, B; C too once a point lies below 0 \u00B0C), its90 (--range,\n"
    "       --rtpw), steinhart-hart, beta (--t0), thermocouple (--type, --degree,\n"
    "       --ref-junction), curve (--curve, --r0, --degree: the deviation from\n"
    "       a standard curve in ohms, R = R0*W(t) + d0 + d1*t + ...)\n"
    "POINT: T=VALUE, the temperature in the --unit and the reading (ohms, W or\n"
    "       microvolts); for its90 also NAME=W with NAME one of Ar Hg Ga In Sn Zn\n"
    "       Al Ag\n"
    "\n"
    "Exit status: 0 when the profile is printed (and saved, with --save), 2 for\n"
    "a usage error, points that give no serving curve or a sensors file with\n"
    "problems, 3 when reading or saving the sensors file or writing the output\n"
    "failed.\n",
    Run,
};

}  // namespace quelvarin
