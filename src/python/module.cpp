// The Python module's compiled part, quelvarin._quelvarin: binds the core's
// array conversions (curves/arrays.h) to numpy arrays. It decides nothing of
// its own beyond reading Python arguments; the package's __init__.py
// re-exports it with the module's documentation.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "curves/arrays.h"
#include "curves/calibrated.h"
#include "curves/curve.h"
#include "curves/lead_wires.h"
#include "curves/rtd_curves.h"
#include "profiles/profile.h"
#include "profiles/sensors_file.h"
#include "tolerance/tolerance.h"
#include "values/sensor.h"
#include "values/text_number.h"
#include "values/units.h"
#include "version.h"

namespace py = pybind11;

namespace quelvarin {
namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// "K T J ..." for the sensors that `keep` admits.
template <typename Keep>
std::string Codes(Keep keep) {
    std::string s;
    for (SensorType t : kAllSensors) {
        if (keep(t)) s += (s.empty() ? "" : " ") + std::string(SensorCode(t));
    }
    return s;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

SensorType SensorArg(std::string_view name) {
    if (const auto sensor = SensorFromName(name)) return *sensor;
    throw py::value_error("unknown sensor " + Quoted(name) +
                          "; choose one of: " + Codes([](SensorType) { return true; }));
}

// A sensor that `function` converts: thermocouples or platinum sensors.
SensorType SensorArg(std::string_view name, bool thermocouple, std::string_view function) {
    const SensorType sensor = SensorArg(name);
    if (IsThermocouple(sensor) != thermocouple) {
        throw py::value_error(
            std::string(function) + " converts " + (thermocouple ? "thermocouples" : "platinum sensors") + ", not " +
            std::string(SensorCode(sensor)) +
            "; choose one of: " + Codes([&](SensorType t) { return IsThermocouple(t) == thermocouple; }));
    }
    return sensor;
}

TemperatureUnit UnitArg(std::string_view unit) {
    if (unit == "C") return TemperatureUnit::Celsius;
    if (unit == "F") return TemperatureUnit::Fahrenheit;
    if (unit == "K") return TemperatureUnit::Kelvin;
    throw py::value_error("unknown unit " + Quoted(unit) + "; choose one of: C F K");
}

EmfScale EmfUnitArg(std::string_view unit) {
    if (unit == "uV") return EmfScale::Microvolt;
    if (unit == "mV") return EmfScale::Millivolt;
    throw py::value_error("unknown emf_unit " + Quoted(unit) + "; choose one of: uV mV");
}

InverseMethod MethodArg(std::string_view method) {
    if (method == "exact") return InverseMethod::Exact;
    if (method == "table") return InverseMethod::Table;
    throw py::value_error("unknown method " + Quoted(method) + "; choose one of: exact table");
}

// True for errors="raise", false for errors="nan".
bool RaiseArg(std::string_view errors) {
    if (errors == "raise") return true;
    if (errors == "nan") return false;
    throw py::value_error("unknown errors " + Quoted(errors) + "; choose one of: nan raise");
}

// A number or an array-like of numbers, as a C-ordered array of doubles (a
// copy only where the input is not one already), and the shape to answer in.
struct Input {
    DoubleArray values;
    bool scalar = false;  // a Python or numpy number: the answer is a float
};

Input InputArg(const py::object& x, std::string_view name) {
    const bool isArray = py::isinstance<py::array>(x);
    py::array a = isArray ? py::reinterpret_borrow<py::array>(x) : py::array::ensure(x);
    const char kind = a ? a.dtype().kind() : 'O';
    // Integers and floating-point numbers only: not booleans, complex
    // numbers, text or objects.
    if (kind != 'i' && kind != 'u' && kind != 'f') {
        const std::string got = a ? "an array of dtype " + std::string(py::str(a.dtype()))
                                  : std::string(py::str(py::type::of(x).attr("__name__")));
        throw py::type_error(std::string(name) + " must be a number or an array of numbers, not " + got);
    }
    Input in;
    in.values = DoubleArray::ensure(a);
    if (!in.values) throw py::error_already_set();
    in.scalar = !isArray && a.ndim() == 0;
    return in;
}

std::vector<py::ssize_t> ShapeOf(const py::array& a) { return {a.shape(), a.shape() + a.ndim()}; }

// "index 5: ", "index (1, 2): ", or "" for a single value.
std::string Where(std::size_t flat, const Input& in) {
    const auto shape = ShapeOf(in.values);
    if (in.scalar || shape.empty()) return "";
    std::vector<std::size_t> index(shape.size());
    for (std::size_t d = shape.size(); d-- > 0;) {
        const auto extent = static_cast<std::size_t>(shape[d]);
        index[d] = flat % extent;
        flat /= extent;
    }
    std::string s = index.size() == 1 ? "" : "(";
    for (std::size_t d = 0; d < index.size(); ++d) s += (d ? ", " : "") + std::to_string(index[d]);
    return "index " + s + (index.size() == 1 ? "" : ")") + ": ";
}

// Runs `convert` on the input's doubles into a new array of its shape, with
// the interpreter lock released; NaN or ValueError where it failed.
template <typename Convert>
py::object Run(const Input& in, bool raise, Convert convert) {
    py::array_t<double> out(ShapeOf(in.values));
    const std::span<const double> x(in.values.data(), static_cast<std::size_t>(in.values.size()));
    const std::span<double> y(out.mutable_data(), static_cast<std::size_t>(out.size()));
    std::optional<ArrayFailure> failure;
    {
        py::gil_scoped_release release;
        failure = convert(x, y);
    }
    if (failure && raise) throw py::value_error(Where(failure->index, in) + failure->reason);
    if (in.scalar) return py::float_(y[0]);
    return out;
}

// The junction in °C, refused where it cannot serve the curve. None is the
// reference functions' own junction, 0 °C, in whatever unit.
double JunctionArg(const Curve& curve, std::optional<double> junction, TemperatureUnit unit) {
    if (!junction) return 0.0;
    const double celsius = ToCelsius(*junction, unit);
    if (const auto problem = JunctionProblem(curve, celsius, unit)) throw py::value_error(*problem);
    return celsius;
}

py::object TempToEmf(std::string_view sensor, const py::object& t, std::string_view unit, std::string_view emfUnit,
                     std::optional<double> refJunction, std::string_view errors) {
    const Curve& curve = BuiltInCurve(SensorArg(sensor, true, "temp_to_emf"));
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    const double junction = JunctionArg(curve, refJunction, units.temperature);
    return Run(InputArg(t, "t"), raise, [&](auto x, auto y) { return ReadingsAt(curve, x, y, units, junction); });
}

py::object EmfToTemp(std::string_view sensor, const py::object& e, std::string_view method, std::string_view unit,
                     std::string_view emfUnit, std::optional<double> refJunction, std::string_view errors) {
    const SensorType s = SensorArg(sensor, true, "emf_to_temp");
    const Curve& curve = BuiltInCurve(s);
    const InverseMethod m = MethodArg(method);
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    const double junction = JunctionArg(curve, refJunction, units.temperature);
    return Run(InputArg(e, "e"), raise, [&](auto x, auto y) {
        return m == InverseMethod::Exact ? TemperaturesOfReadings(curve, x, y, units, junction)
                                         : TabulatedTemperaturesOf(s, x, y, units, junction);
    });
}

// A resistance sensor as the keywords give it: a built-in platinum sensor
// or a curve (pt392 ... cu10) at `r0`, read through its leads.
struct ResistanceSensor {
    std::optional<SensorType> builtIn;  // none for a curve
    std::unique_ptr<Curve> owned;       // a curve's
    std::unique_ptr<Curve> throughLeads;
    const Curve* curve = nullptr;
    bool leads = false;  // 2 or 3 wires
};

ResistanceSensor ResistanceArg(std::string_view name, std::string_view function, std::optional<double> r0,
                               int wires = 4, std::optional<double> lead = std::nullopt,
                               std::optional<std::pair<double, double>> leads = std::nullopt) {
    ResistanceSensor s;
    if (const auto id = RtdCurveFromName(name)) {
        const double ohms = r0.value_or(InfoOf(*id).defaultR0);
        if (const auto problem = R0Problem(ohms)) throw py::value_error("r0: " + *problem);
        s.owned = MakeRtdCurve(*id, ohms);
        s.curve = s.owned.get();
    } else {
        const std::string choices =
            "; choose one of: " + Codes([](SensorType t) { return !IsThermocouple(t); }) + " " + RtdCurveNames();
        const auto sensor = SensorFromName(name);
        if (!sensor) throw py::value_error("unknown sensor " + Quoted(name) + choices);
        if (IsThermocouple(*sensor)) {
            throw py::value_error(std::string(function) + " converts platinum sensors, not " +
                                  std::string(SensorCode(*sensor)) + choices);
        }
        if (r0) throw py::value_error("r0 applies to the curves (" + RtdCurveNames() + "), not " + Quoted(name));
        s.builtIn = SensorFromName(name);
        s.curve = &BuiltInCurve(*s.builtIn);
    }
    if (lead && leads) throw py::value_error("lead and leads both give the leads; give one");
    LeadWires w{wires, 0.0, 0.0};
    if (lead) w.r1 = w.r2 = *lead;
    if (leads) std::tie(w.r1, w.r2) = *leads;
    if (wires != 4 && !lead && !leads) {
        throw py::value_error("wires=" + std::to_string(wires) + " needs lead or leads");
    }
    if (const auto problem = LeadProblem(w)) throw py::value_error(*problem);
    if (wires != 4) {
        s.throughLeads = ThroughLeads(*s.curve, w);
        s.curve = s.throughLeads.get();
        s.leads = true;
    }
    return s;
}

py::object TempToOhms(std::string_view sensor, const py::object& t, std::string_view unit, std::string_view errors,
                      std::optional<double> r0, int wires, std::optional<double> lead,
                      std::optional<std::pair<double, double>> leads) {
    const ResistanceSensor s = ResistanceArg(sensor, "temp_to_ohms", r0, wires, lead, leads);
    const CurveUnits units{UnitArg(unit), EmfScale::Microvolt};
    const bool raise = RaiseArg(errors);
    return Run(InputArg(t, "t"), raise, [&](auto x, auto y) { return ReadingsAt(*s.curve, x, y, units, 0.0); });
}

py::object OhmsToTemp(std::string_view sensor, const py::object& r, std::string_view method, std::string_view unit,
                      std::string_view errors, std::optional<double> r0, int wires, std::optional<double> lead,
                      std::optional<std::pair<double, double>> leads) {
    const ResistanceSensor s = ResistanceArg(sensor, "ohms_to_temp", r0, wires, lead, leads);
    const InverseMethod m = MethodArg(method);
    if (m == InverseMethod::Table && (!s.builtIn || s.leads)) {
        throw py::value_error(
            "method='table' applies to the built-in sensors without leads; this one solves its "
            "equation exactly");
    }
    const CurveUnits units{UnitArg(unit), EmfScale::Microvolt};
    const bool raise = RaiseArg(errors);
    return Run(InputArg(r, "r"), raise, [&](auto x, auto y) {
        return m == InverseMethod::Exact ? TemperaturesOfReadings(*s.curve, x, y, units, 0.0)
                                         : TabulatedTemperaturesOf(*s.builtIn, x, y, units, 0.0);
    });
}

py::object SensitivityOf(std::string_view sensor, const py::object& t, std::string_view unit, std::string_view emfUnit,
                         std::string_view errors, std::optional<double> r0) {
    std::optional<ResistanceSensor> onCurve;
    if (RtdCurveFromName(sensor)) onCurve = ResistanceArg(sensor, "sensitivity", r0);
    if (!onCurve && r0)
        throw py::value_error("r0 applies to the curves (" + RtdCurveNames() + "), not " + Quoted(sensor));
    const Curve& curve = onCurve ? *onCurve->curve : BuiltInCurve(SensorArg(sensor));
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    return Run(InputArg(t, "t"), raise, [&](auto x, auto y) { return SlopesAt(curve, x, y, units); });
}

py::dict ToleranceOf(std::string_view sensor, const py::object& t, std::string_view unit, std::string_view errors) {
    // No class of the curves' standards is confirmed: none, as for D, A, L.
    if (RtdCurveFromName(sensor)) {
        RaiseArg(errors);
        InputArg(t, "t");
        return {};
    }
    const SensorType s = SensorArg(sensor);
    const TemperatureUnit u = UnitArg(unit);
    const bool raise = RaiseArg(errors);
    const Input in = InputArg(t, "t");
    py::dict classes;
    for (const std::string_view c : ClassesOf(s)) {
        classes[py::str(std::string(c))] = Run(in, raise, [&](auto x, auto y) { return TolerancesAt(s, c, x, y, u); });
    }
    return classes;
}

// A calibrated sensor of the sensors file and its curve.
struct ProfileCurve {
    Profile profile;
    std::unique_ptr<Curve> curve;
    std::vector<std::string> notes;  // ProfileNotes
};

std::string_view QuantityName(Quantity q) {
    switch (q) {
        case Quantity::Emf: return "emf";
        case Quantity::Resistance: return "resistance";
        case Quantity::Ratio: break;
    }
    return "ratio";
}

py::object ProfileToTemperature(const ProfileCurve& p, const py::object& x, std::string_view unit,
                                std::string_view emfUnit, std::optional<double> refJunction, std::string_view errors) {
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    const double junction = JunctionArg(*p.curve, refJunction, units.temperature);
    return Run(InputArg(x, "x"), raise,
               [&](auto in, auto out) { return TemperaturesOfReadings(*p.curve, in, out, units, junction); });
}

py::object ProfileFromTemperature(const ProfileCurve& p, const py::object& t, std::string_view unit,
                                  std::string_view emfUnit, std::optional<double> refJunction,
                                  std::string_view errors) {
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    const double junction = JunctionArg(*p.curve, refJunction, units.temperature);
    return Run(InputArg(t, "t"), raise,
               [&](auto in, auto out) { return ReadingsAt(*p.curve, in, out, units, junction); });
}

// The profiles of a sensors file by name; the default file may be missing.
py::dict LoadProfiles(const std::optional<std::string>& path) {
    const std::string file = path ? *path : DefaultSensorsPath();
    py::dict profiles;
    if (file.empty()) return profiles;  // neither XDG_CONFIG_HOME nor HOME is set
    SensorsRead read = ReadSensorsFile(file, !path);
    if (!read.problems.empty()) {
        std::string text;
        bool unreadable = false;
        for (const FileProblem& problem : read.problems) {
            text += (text.empty() ? "" : "\n") + problem.text();
            unreadable |= problem.line == 0;
        }
        if (unreadable) {
            PyErr_SetString(PyExc_OSError, text.c_str());
            throw py::error_already_set();
        }
        throw py::value_error(text);
    }
    for (Profile& profile : read.file->profiles) {
        auto p = std::make_shared<ProfileCurve>();
        p->curve = MakeCurve(profile);
        p->notes = ProfileNotes(profile);
        p->profile = std::move(profile);
        // Said when the profile is read, as `sensors` says it.
        for (const std::string& note : p->notes) {
            const std::string text = p->profile.name + ": " + note;
            if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 1) != 0) throw py::error_already_set();
        }
        profiles[py::str(p->profile.name)] = p;
    }
    return profiles;
}

py::list Curves() {
    py::list names;
    for (RtdCurveId id : kRtdCurves) names.append(std::string(InfoOf(id).name));
    return names;
}

py::list Sensors() {
    py::list names;
    for (SensorType s : kAllSensors) names.append(std::string(SensorCode(s)));
    return names;
}

}  // namespace
}  // namespace quelvarin

PYBIND11_MODULE(_quelvarin, m) {
    using namespace quelvarin;
    using py::arg;
    m.doc() = "The compiled conversions of the quelvarin package; import quelvarin instead.";
    m.attr("__version__") = QUELVARIN_VERSION;

    m.def("temp_to_emf", &TempToEmf, arg("sensor"), arg("t"), py::kw_only(), arg("unit") = "C", arg("emf_unit") = "uV",
          arg("ref_junction") = py::none(), arg("errors") = "nan",
          R"(Thermocouple EMF at temperature t: the reference function, unrounded.

sensor: a thermocouple type, "K" "T" "J" "N" "E" "R" "S" "B" "C" "D" "A" or "L".
t: a number or an array-like of numbers, in `unit` ("C", "F" or "K").
emf_unit: "uV" or "mV" for the result.
ref_junction: None (the reference functions' junction, 0 degC) or the
    reference junction's temperature in `unit`: the result is then what a
    meter reads, E(t) - E(ref_junction). A junction outside the type's range
    raises ValueError.
errors: "nan" (a temperature outside the type's range gives NaN) or "raise"
    (ValueError naming the first such index, its value and the range).

A number gives a float; an array gives a float64 array of its shape. NaN in
gives NaN out.)");

    m.def("emf_to_temp", &EmfToTemp, arg("sensor"), arg("e"), py::kw_only(), arg("method") = "exact", arg("unit") = "C",
          arg("emf_unit") = "uV", arg("ref_junction") = py::none(), arg("errors") = "nan",
          R"(Temperature at which a thermocouple gives EMF e, in `unit`.

sensor: a thermocouple type, "K" "T" "J" "N" "E" "R" "S" "B" "C" "D" "A" or "L".
e: a number or an array-like of numbers, in `emf_unit` ("uV" or "mV").
method: "exact" solves the reference function to within 1e-9 degC (near
    -270 degC types T and E resolve only to about 1e-7 degC: there the
    function's double evaluation is uncertain by that much); "table"
    interpolates linearly in the whole-degree table as the calculator's
    default does, giving the temperature it holds before rounding it.
unit: "C", "F" or "K" for the result (and for ref_junction).
ref_junction: None (0 degC) or the reference junction's temperature in
    `unit`: e is then what a meter reads, and E(ref_junction) is added
    before the inverse.
errors: "nan" (an EMF outside the type's range, in type D's gap between its
    two sets, or type B's at or below 0 uV where two temperatures share each
    EMF, gives NaN) or "raise" (ValueError naming the first such index, its
    value and why).

A number gives a float; an array gives a float64 array of its shape. NaN in
gives NaN out.)");

    m.def("temp_to_ohms", &TempToOhms, arg("sensor"), arg("t"), py::kw_only(), arg("unit") = "C", arg("errors") = "nan",
          arg("r0") = py::none(), arg("wires") = 4, arg("lead") = py::none(), arg("leads") = py::none(),
          R"(Resistance in ohms at temperature t, unrounded, as the meter reads it.

sensor: "PT100", "PT200", "PT500" or "PT1000" (Callendar-Van Dusen with the
    IEC 60751 constants, -200 to 850 degC), or a curve (any case): "pt392"
    "pt3911" "jpt" "pt-gost" "pt3902" "ni-din" "ni-gost" "ni120" "ni-tk5000"
    "cu-gost" "cu10".
r0: a curve's R0 in ohms (None: its usual one, 100; ni120 120, ni-tk5000
    1000, cu10 9.035).
wires: 2, 3 or 4. With 2 or 3, lead (ohms per wire, equal leads) or leads
    (R1, R2): a 2-wire meter reads R + R1 + R2, a 3-wire one R + R1 - R2.
t: a number or an array-like of numbers, in `unit` ("C", "F" or "K").
errors: "nan" (a temperature outside the range gives NaN) or "raise"
    (ValueError naming the first such index, its value and the range).

A number gives a float; an array gives a float64 array of its shape.)");

    m.def("ohms_to_temp", &OhmsToTemp, arg("sensor"), arg("r"), py::kw_only(), arg("method") = "exact",
          arg("unit") = "C", arg("errors") = "nan", arg("r0") = py::none(), arg("wires") = 4, arg("lead") = py::none(),
          arg("leads") = py::none(),
          R"(Temperature at which a resistance sensor reads r (ohms), in `unit`.

sensor: "PT100", "PT200", "PT500" or "PT1000", or a curve (see temp_to_ohms).
r0, wires, lead, leads: as for temp_to_ohms; r is what the meter reads, and
    the leads come off before the inverse. A curve, or any sensor with
    leads, takes method "exact" only.
method: "exact" solves Callendar-Van Dusen to within 1e-9 degC; "table"
    interpolates linearly in the whole-degree table of hundredths of an ohm as
    the calculator's default does, giving the temperature it holds before
    rounding it.
unit: "C", "F" or "K" for the result.
errors: "nan" or "raise", as for emf_to_temp.

A number gives a float; an array gives a float64 array of its shape.)");

    m.def("sensitivity", &SensitivityOf, arg("sensor"), arg("t"), py::kw_only(), arg("unit") = "C",
          arg("emf_unit") = "uV", arg("errors") = "nan", arg("r0") = py::none(),
          R"(The slope of a sensor's reference function at temperature t.

In `emf_unit` ("uV" or "mV") per degree of `unit` for a thermocouple (the
Seebeck coefficient, which the reference junction does not change), in ohms
per degree for a platinum sensor (emf_unit is then not used). At a joint
between two coefficient sets, the set that ends there. A curve (see
temp_to_ohms) takes r0.
errors: "nan" or "raise", as for temp_to_emf.)");

    m.def("tolerance", &ToleranceOf, arg("sensor"), arg("t"), py::kw_only(), arg("unit") = "C", arg("errors") = "nan",
          R"(The permissible deviations of a sensor's tolerance classes at temperature t.

A dict from class name ("Class 1", "Class A", "Standard", ...) to the
deviation in degrees of `unit` (a float for a number, an array for an array),
NaN where the class does not cover the temperature: IEC 60584-1 for K J T E
N R S B, IEC 60751 for the platinum sensors, ASTM E230 for C; an empty dict
for D, A and L, which have none.
errors: "nan" or "raise" for a temperature outside the sensor's range.)");

    py::class_<ProfileCurve, std::shared_ptr<ProfileCurve>>(m, "Profile", R"(A calibrated sensor of the sensors file.

Its curve is the certificate's equation over the profile's range: cvd
(Callendar-Van Dusen), its90 (an SPRT's deviation functions, in ohms),
thermocouple (a type's reference function plus a deviation polynomial, in
uV), steinhart-hart and beta (thermistors, in ohms). Figures are unrounded;
the command line shows them at the certificate's resolution.)")
        .def_property_readonly(
            "name", [](const ProfileCurve& p) { return p.profile.name; }, "The profile's name, as the file writes it.")
        .def_property_readonly(
            "kind", [](const ProfileCurve& p) { return std::string(KindName(KindOf(p.profile))); },
            "\"cvd\", \"its90\", \"thermocouple\", \"steinhart-hart\" or \"beta\".")
        .def_property_readonly(
            "certificate", [](const ProfileCurve& p) { return p.profile.certificate; },
            "The certificate's text, or \"\".")
        .def_property_readonly(
            "range",
            [](const ProfileCurve& p) {
                const TemperatureRange r = p.curve->range();
                return py::make_tuple(r.lowest, r.highest);
            },
            "The range the curve covers, (lowest, highest) in degC.")
        .def_property_readonly(
            "quantity", [](const ProfileCurve& p) { return std::string(QuantityName(p.curve->quantity())); },
            "What the curve gives: \"emf\" (uV) or \"resistance\" (ohms).")
        .def_property_readonly(
            "notes", [](const ProfileCurve& p) { return p.notes; },
            "What a user of the curve should know, one sentence each: where two ITS-90\n"
            "sub-ranges do not meet, the step's size in mK and the W that read as the\n"
            "joint. load_profiles also gives each as a UserWarning.")
        .def("to_temperature", &ProfileToTemperature, arg("x"), py::kw_only(), arg("unit") = "C",
             arg("emf_unit") = "uV", arg("ref_junction") = py::none(), arg("errors") = "nan",
             R"(Temperature at which the sensor reads x (ohms, or EMF in `emf_unit`), in `unit`.

The curve's exact inverse, to within 1e-9 degC. A number gives a float, an
array a float64 array of its shape. emf_unit ("uV" or "mV") and ref_junction
(None, or the reference junction's temperature in `unit`) apply to
thermocouple profiles only. errors: "nan" (a value outside the range gives
NaN) or "raise" (ValueError naming the first such index, its value and the
range).)")
        .def("from_temperature", &ProfileFromTemperature, arg("t"), py::kw_only(), arg("unit") = "C",
             arg("emf_unit") = "uV", arg("ref_junction") = py::none(), arg("errors") = "nan",
             R"(What the sensor reads at temperature t (in `unit`): ohms, or EMF in `emf_unit`.

For a thermocouple profile with ref_junction, what a meter with its
terminals there reads. errors: "nan" or "raise", as for to_temperature.)")
        .def("__repr__", [](const ProfileCurve& p) {
            const TemperatureRange r = p.curve->range();
            return "<quelvarin.Profile " + std::string(py::repr(py::str(p.profile.name))) + " " +
                   std::string(KindName(KindOf(p.profile))) + ", " + NumberToText(r.lowest) + " to " +
                   NumberToText(r.highest) + " degC>";
        });

    m.def("load_profiles", &LoadProfiles, arg("path") = py::none(),
          R"(The calibrated sensors of a sensors file, as a dict from name to Profile.

path: the file; None reads the calculator's own,
    $XDG_CONFIG_HOME/quelvarin/sensors.toml (~/.config/quelvarin/sensors.toml
    without XDG_CONFIG_HOME), which may be missing: then no profiles.
A file that cannot be read raises OSError; one with problems raises
ValueError naming each at its line and column. See quelvarin-cli(1) for the
file's form.)");

    m.def("curves", &Curves, R"(The resistance-thermometer curves beside the sixteen sensors, in order:
pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120 ni-tk5000 cu-gost cu10.)");

    m.def("sensors", &Sensors, R"(The sixteen sensors' names, in the calculator's order:
K T J N E R S B C D A L PT100 PT200 PT500 PT1000. Any case, and "PT-100"
and the like, are accepted wherever a sensor is named.)");
}
