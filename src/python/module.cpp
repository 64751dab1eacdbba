// The Python module's compiled part, quelvarin._quelvarin: binds the core's
// array conversions (curves/arrays.h) to numpy arrays. It decides nothing of
// its own beyond reading Python arguments; the package's __init__.py
// re-exports it with the module's documentation.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "calibration/results.h"
#include "calibration/run.h"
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

using CArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using FArray = py::array_t<double, py::array::f_style | py::array::forcecast>;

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

// ASCII letters folded to lower case; other bytes (µ's UTF-8) as they are.
std::string Folded(std::string_view s) {
    std::string f(s);
    for (char& c : f) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return f;
}

TemperatureUnit UnitArg(std::string_view unit) {
    const std::string u = Folded(unit);
    if (u == "c") return TemperatureUnit::Celsius;
    if (u == "f") return TemperatureUnit::Fahrenheit;
    if (u == "k") return TemperatureUnit::Kelvin;
    throw py::value_error("unknown unit " + Quoted(unit) + "; choose one of: C F K");
}

// None is µV. The micro sign (U+00B5) and the Greek mu (U+03BC) both read as u.
EmfScale EmfUnitArg(const std::optional<std::string>& unit) {
    if (!unit) return EmfScale::Microvolt;
    const std::string u = Folded(*unit);
    if (u == "uv" || u == "\xC2\xB5v" || u == "\xCE\xBCv") return EmfScale::Microvolt;
    if (u == "mv") return EmfScale::Millivolt;
    throw py::value_error("unknown emf_unit " + Quoted(*unit) + "; choose one of: uV mV");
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

// numpy's types, taken once at import (and never released: the module
// lives as long as the interpreter).
struct Numpy {
    py::handle bool_, generic, float64, broadcastArrays, ellipsis;
} gNumpy;

// One rule for booleans wherever a number is taken: refused, alone, in an
// array or inside a list, since True is no temperature.
bool IsBoolean(const py::handle& x) {
    return PyBool_Check(x.ptr()) ||
           (py::isinstance<py::array>(x) && py::reinterpret_borrow<py::array>(x).dtype().kind() == 'b') ||
           py::isinstance(x, gNumpy.bool_);
}

bool HoldsBoolean(const py::handle& x, int depth = 0) {
    if (PyList_Check(x.ptr()) || PyTuple_Check(x.ptr())) {
        if (depth > 64) return false;
        for (const py::handle item : x) {
            if (HoldsBoolean(item, depth + 1)) return true;
        }
        return false;
    }
    return depth > 0 && IsBoolean(x);
}

std::string TypeName(const py::handle& x) {
    const py::object type = py::type::of(x);
    const std::string module = py::str(type.attr("__module__"));
    const std::string name = py::str(type.attr("__qualname__"));
    return module == "builtins" ? name : module + "." + name;
}

// A number or an array-like of numbers, as doubles in C or Fortran order
// (Fortran only for an input already laid out so; a copy only where the
// input is not doubles laid out so already).
struct Input {
    py::array values;  // doubles, contiguous
    bool fortran = false;
    enum class Kind {
        Python,
        Numpy,
        Array
    } kind = Kind::Array;  // a Python number, a numpy scalar or 0-d array, an array
    const double* data() const { return static_cast<const double*>(values.data()); }
    std::size_t size() const { return static_cast<std::size_t>(values.size()); }
};

Input InputArg(const py::object& x, std::string_view name) {
    const bool isArray = py::isinstance<py::array>(x);
    const bool isSequence = PyList_Check(x.ptr()) || PyTuple_Check(x.ptr());
    const auto refuse = [&](const std::string& got) {
        throw py::type_error(std::string(name) + " must be a number or an array of numbers, not " + got);
    };
    if (!isArray && !isSequence && IsBoolean(x)) refuse(TypeName(x));
    if (isSequence && HoldsBoolean(x))
        refuse(std::string(PyList_Check(x.ptr()) ? "a list" : "a tuple") + " holding booleans");
    py::array a;
    if (isArray) {
        a = py::reinterpret_borrow<py::array>(x);
    } else {
        a = py::array::ensure(x);
        if (!a) PyErr_Clear();
    }
    const char kind = a ? a.dtype().kind() : 'O';
    // Integers and floating-point numbers only: not booleans, complex
    // numbers, text or objects.
    if (kind != 'i' && kind != 'u' && kind != 'f') {
        if (!isArray && !isSequence) refuse(TypeName(x));
        refuse("an array of dtype " + std::string(py::str(a ? py::object(a.dtype()) : py::str("object"))));
    }
    Input in;
    in.fortran = a.ndim() > 1 && (a.flags() & py::array::f_style) != 0 && (a.flags() & py::array::c_style) == 0;
    if (in.fortran) {
        in.values = FArray::ensure(a);
    } else {
        in.values = CArray::ensure(a);
    }
    if (!in.values) throw py::error_already_set();
    if (isArray) {
        in.kind = a.ndim() == 0 ? Input::Kind::Numpy : Input::Kind::Array;
    } else if (a.ndim() == 0) {
        in.kind = py::isinstance(x, gNumpy.generic) ? Input::Kind::Numpy : Input::Kind::Python;
    }
    return in;
}

std::vector<py::ssize_t> ShapeOf(const py::array& a) { return {a.shape(), a.shape() + a.ndim()}; }

// "index 5: ", "index (1, 2): ", or "" for a single value; `flat` counts in
// the array's memory order.
std::string Where(std::size_t flat, const Input& in) {
    const auto shape = ShapeOf(in.values);
    if (in.kind != Input::Kind::Array || shape.empty()) return "";
    std::vector<std::size_t> index(shape.size());
    const auto step = [&](std::size_t d) {
        const auto extent = static_cast<std::size_t>(shape[d]);
        index[d] = flat % extent;
        flat /= extent;
    };
    if (in.fortran) {
        for (std::size_t d = 0; d < shape.size(); ++d) step(d);
    } else {
        for (std::size_t d = shape.size(); d-- > 0;) step(d);
    }
    std::string s = index.size() == 1 ? "" : "(";
    for (std::size_t d = 0; d < index.size(); ++d) s += (d ? ", " : "") + std::to_string(index[d]);
    return "index " + s + (index.size() == 1 ? "" : ")") + ": ";
}

// Where the figures go: `out` itself when it is laid out as the input and
// shares no memory with it, else a new array (copied into `out` after).
struct Target {
    py::array array;
    bool intoOut = false;
};

Target TargetFor(const Input& in, const py::object& out) {
    const auto shape = ShapeOf(in.values);
    const auto fresh = [&] {
        return in.fortran ? py::array(py::array_t<double, py::array::f_style>(shape))
                          : py::array(py::array_t<double>(shape));
    };
    if (out.is_none()) return {fresh(), false};
    if (!py::isinstance<py::array>(out))
        throw py::type_error("out must be a numpy array of float64, not " + TypeName(out));
    const auto o = py::reinterpret_borrow<py::array>(out);
    if (!o.dtype().is(py::dtype::of<double>())) {
        throw py::type_error("out must be an array of float64, not of dtype " + std::string(py::str(o.dtype())));
    }
    if (ShapeOf(o) != shape) {
        throw py::value_error("out has shape " + std::string(py::str(py::tuple(py::cast(ShapeOf(o))))) +
                              ", the result " + std::string(py::str(py::tuple(py::cast(shape)))));
    }
    if (!o.writeable()) throw py::value_error("out is read-only");
    const bool laidOut = (o.flags() & (in.fortran ? py::array::f_style : py::array::c_style)) != 0;
    const auto* first = static_cast<const char*>(o.data());
    const auto* last = first + o.nbytes();
    const auto* from = reinterpret_cast<const char*>(in.data());
    const bool overlaps = first < from + in.values.nbytes() && from < last;
    if (laidOut && !overlaps) return {o, true};
    return {fresh(), false};
}

// Whether Ctrl+C was pressed: asked between blocks, at most every 50 ms,
// with the interpreter lock taken back for that moment only. A pending
// KeyboardInterrupt (or whatever the handler raised) stays set.
class SignalCheck {
public:
    bool operator()() {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(50)) return false;
        last_ = now;
        py::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) raised_ = true;
        return raised_;
    }
    bool raised() const { return raised_; }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    bool raised_ = false;
};

// A failure that raises whatever `errors` says: a reference junction that
// cannot serve.
struct Outcome {
    std::optional<ArrayFailure> failure;
    bool always = false;
};

// Runs `convert(x, y, stop)` on the input's doubles with the interpreter
// lock released; NaN or ValueError where it failed. A Python number gives a
// float, a numpy scalar or 0-d array numpy's float64, an array an array of
// its shape and layout (or `out`).
template <typename Convert>
py::object Run(const Input& in, bool raise, const py::object& out, Convert convert) {
    Target target = TargetFor(in, out);
    const std::span<const double> x(in.data(), in.size());
    const std::span<double> y(static_cast<double*>(target.array.mutable_data()), in.size());
    Outcome outcome;
    SignalCheck signals;
    {
        py::gil_scoped_release release;
        const StopAsked stop = [&] { return signals(); };
        outcome = convert(x, y, stop);
    }
    if (signals.raised()) throw py::error_already_set();
    if (outcome.failure && (raise || outcome.always)) {
        throw py::value_error(Where(outcome.failure->index, in) + outcome.failure->reason);
    }
    if (!out.is_none()) {
        if (!target.intoOut) out.attr("__setitem__")(gNumpy.ellipsis, target.array);
        return out;
    }
    if (in.kind == Input::Kind::Python) return py::float_(y[0]);
    if (in.kind == Input::Kind::Numpy) return gNumpy.float64(y[0]);
    return std::move(target.array);
}

// The reference junction: None (0 °C, the reference functions' own), a
// number, or an array that broadcasts against the values (one junction per
// value). Broadcasting may widen the values' input.
struct JunctionInput {
    double celsius = 0.0;       // one junction for all
    std::optional<Input> each;  // in `unit`, laid out as the values
    TemperatureUnit unit = TemperatureUnit::Celsius;
};

JunctionInput JunctionArg(const Curve& curve, const py::object& refJunction, TemperatureUnit unit, Input& values) {
    JunctionInput j;
    j.unit = unit;
    if (refJunction.is_none()) return j;
    Input rj = InputArg(refJunction, "ref_junction");
    if (rj.kind != Input::Kind::Array) {
        const double celsius = ToCelsius(rj.data()[0], unit);
        if (const auto problem = JunctionProblem(curve, celsius, unit)) throw py::value_error(*problem);
        j.celsius = celsius;
        return j;
    }
    const py::tuple both = gNumpy.broadcastArrays(values.values, rj.values);
    const bool fortran =
        values.fortran && ShapeOf(py::reinterpret_borrow<py::array>(both[0])) == ShapeOf(values.values);
    const auto lay = [&](const py::handle& a) {
        return fortran ? py::array(FArray::ensure(a)) : py::array(CArray::ensure(a));
    };
    values.values = lay(both[0]);
    values.fortran = fortran;
    values.kind = Input::Kind::Array;
    rj.values = lay(both[1]);
    rj.fortran = fortran;
    j.each = std::move(rj);
    return j;
}

// Runs `convert(x, y, junctions, stop)` after checking each junction (in °C)
// where there is one per value.
template <typename Convert>
py::object RunWithJunction(const Curve& curve, const Input& in, const JunctionInput& j, bool raise,
                           const py::object& out, Convert convert) {
    return Run(in, raise, out, [&](auto x, auto y, const StopAsked& stop) -> Outcome {
        if (!j.each) return {convert(x, y, Junctions(j.celsius), stop)};
        std::vector<double> celsius(j.each->size());
        for (std::size_t i = 0; i < celsius.size(); ++i) {
            if (i % 4096 == 4095 && stop()) return {};  // Ctrl+C: the caller raises
            celsius[i] = ToCelsius(j.each->data()[i], j.unit);
            if (const auto problem = JunctionProblem(curve, celsius[i], j.unit))
                return {ArrayFailure{i, *problem}, true};
        }
        return {convert(x, y, Junctions(std::span<const double>(celsius)), stop)};
    });
}

py::object TempToEmf(std::string_view sensor, const py::object& t, std::string_view unit,
                     const std::optional<std::string>& emfUnit, const py::object& refJunction, std::string_view errors,
                     const py::object& out) {
    const Curve& curve = BuiltInCurve(SensorArg(sensor, true, "temp_to_emf"));
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    Input in = InputArg(t, "t");
    const JunctionInput j = JunctionArg(curve, refJunction, units.temperature, in);
    return RunWithJunction(curve, in, j, raise, out, [&](auto x, auto y, Junctions junctions, const StopAsked& stop) {
        return ReadingsAt(curve, x, y, units, junctions, stop);
    });
}

py::object EmfToTemp(std::string_view sensor, const py::object& e, std::string_view method, std::string_view unit,
                     const std::optional<std::string>& emfUnit, const py::object& refJunction, std::string_view errors,
                     const py::object& out) {
    const SensorType s = SensorArg(sensor, true, "emf_to_temp");
    const Curve& curve = BuiltInCurve(s);
    const InverseMethod m = MethodArg(method);
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    Input in = InputArg(e, "e");
    const JunctionInput j = JunctionArg(curve, refJunction, units.temperature, in);
    return RunWithJunction(curve, in, j, raise, out, [&](auto x, auto y, Junctions junctions, const StopAsked& stop) {
        return m == InverseMethod::Exact ? TemperaturesOfReadings(curve, x, y, units, junctions, stop)
                                         : TabulatedTemperaturesOf(s, x, y, units, junctions, stop);
    });
}

// A keyword that takes one number, or None: booleans refused, as for values.
std::optional<double> NumberKeyword(const py::object& x, std::string_view name) {
    if (x.is_none()) return std::nullopt;
    const auto numpyNumber = [&] {
        if (!py::isinstance(x, gNumpy.generic)) return false;
        const char kind = py::array::ensure(x).dtype().kind();
        return kind == 'i' || kind == 'u' || kind == 'f';
    };
    if (IsBoolean(x) || !(PyLong_Check(x.ptr()) || PyFloat_Check(x.ptr()) || numpyNumber())) {
        throw py::type_error(std::string(name) + " must be a number, not " + TypeName(x));
    }
    const double value = PyFloat_AsDouble(x.ptr());
    if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    // Said here, in Python's words: no resistance is NaN or infinite.
    if (!std::isfinite(value)) {
        throw py::value_error(std::string(name) + " must be a finite number, not " +
                              (std::isnan(value) ? "nan"
                               : value > 0       ? "inf"
                                                 : "-inf"));
    }
    return value;
}

// wires: 2, 3 or 4.
int WiresKeyword(const py::object& x) {
    const bool whole =
        !IsBoolean(x) &&
        (PyLong_Check(x.ptr()) || (py::isinstance(x, gNumpy.generic) && py::array::ensure(x).dtype().kind() == 'i'));
    if (!whole) throw py::type_error("wires must be 2, 3 or 4, not " + TypeName(x));
    const py::object wires = py::int_(x);
    for (const int w : {2, 3, 4}) {
        if (wires.equal(py::int_(w))) return w;
    }
    throw py::value_error("a connection has 2, 3 or 4 wires, not " + std::string(py::str(wires)));
}

// leads: None or (R1, R2), a tuple or list of two numbers.
std::optional<std::pair<double, double>> LeadsKeyword(const py::object& x) {
    if (x.is_none()) return std::nullopt;
    if ((!PyTuple_Check(x.ptr()) && !PyList_Check(x.ptr())) || py::len(x) != 2) {
        throw py::type_error("leads must be a pair of numbers (R1, R2), not " + TypeName(x));
    }
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(x);
    return std::pair{*NumberKeyword(pair[0], "leads' R1"), *NumberKeyword(pair[1], "leads' R2")};
}

// A resistance sensor as the keywords give it: a built-in platinum sensor,
// or a curve (pt392 ... cu10) at `r0`; read through its leads with 2 or 3
// wires.
struct ResistanceSensor {
    std::optional<SensorType> builtIn;  // none for a curve
    std::unique_ptr<Curve> owned;       // a curve's
    std::unique_ptr<Curve> throughLeads;
    const Curve* curve = nullptr;
    bool leads = false;  // 2 or 3 wires
};

std::string R0Refused(std::string_view name) {
    return "r0 applies to the curves (" + RtdCurveNames() + "), not " + Quoted(name);
}

ResistanceSensor ResistanceArg(std::string_view name, std::string_view function, const py::object& r0Arg,
                               const py::object& wiresArg = py::int_(4), const py::object& leadArg = py::none(),
                               const py::object& leadsArg = py::none()) {
    const std::optional<double> r0 = NumberKeyword(r0Arg, "r0");
    const int wires = WiresKeyword(wiresArg);
    const std::optional<double> lead = NumberKeyword(leadArg, "lead");
    const std::optional<std::pair<double, double>> leads = LeadsKeyword(leadsArg);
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
        if (r0) throw py::value_error(R0Refused(name));
        s.builtIn = sensor;
        s.curve = &BuiltInCurve(*sensor);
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
                      const py::object& r0, const py::object& wires, const py::object& lead, const py::object& leads,
                      const py::object& out) {
    const ResistanceSensor s = ResistanceArg(sensor, "temp_to_ohms", r0, wires, lead, leads);
    const CurveUnits units{UnitArg(unit), EmfScale::Microvolt};
    const bool raise = RaiseArg(errors);
    return Run(InputArg(t, "t"), raise, out, [&](auto x, auto y, const StopAsked& stop) {
        return Outcome{ReadingsAt(*s.curve, x, y, units, 0.0, stop)};
    });
}

py::object OhmsToTemp(std::string_view sensor, const py::object& r, std::string_view method, std::string_view unit,
                      std::string_view errors, const py::object& r0, const py::object& wires, const py::object& lead,
                      const py::object& leads, const py::object& out) {
    const ResistanceSensor s = ResistanceArg(sensor, "ohms_to_temp", r0, wires, lead, leads);
    const InverseMethod m = MethodArg(method);
    if (m == InverseMethod::Table && (!s.builtIn || s.leads)) {
        throw py::value_error(
            "method='table' applies to the built-in sensors without leads; this one solves its equation exactly");
    }
    const CurveUnits units{UnitArg(unit), EmfScale::Microvolt};
    const bool raise = RaiseArg(errors);
    return Run(InputArg(r, "r"), raise, out, [&](auto x, auto y, const StopAsked& stop) {
        return Outcome{m == InverseMethod::Exact ? TemperaturesOfReadings(*s.curve, x, y, units, 0.0, stop)
                                                 : TabulatedTemperaturesOf(*s.builtIn, x, y, units, 0.0, stop)};
    });
}

// emf_unit is taken only where the curve gives an EMF, as ref_junction is
// taken only by the functions of thermocouples.
void RefuseEmfOptions(const Curve& curve, std::string_view function, const std::optional<std::string>& emfUnit,
                      const py::object& refJunction) {
    if (curve.quantity() == Quantity::Emf) return;
    const char* given = emfUnit ? "emf_unit" : !refJunction.is_none() ? "ref_junction" : nullptr;
    if (!given) return;
    throw py::type_error(std::string(function) + "() takes " + given + " only for a thermocouple; " + curve.name() +
                         " gives " + (curve.quantity() == Quantity::Resistance ? "ohms" : "a resistance ratio"));
}

py::object SlopeOf(const Curve& curve, const py::object& t, std::string_view unit,
                   const std::optional<std::string>& emfUnit, std::string_view errors, const py::object& out) {
    RefuseEmfOptions(curve, "sensitivity", emfUnit, py::none());
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    return Run(InputArg(t, "t"), raise, out,
               [&](auto x, auto y, const StopAsked& stop) { return Outcome{SlopesAt(curve, x, y, units, stop)}; });
}

py::object SensitivityOf(std::string_view sensor, const py::object& t, std::string_view unit,
                         const std::optional<std::string>& emfUnit, std::string_view errors, const py::object& r0,
                         const py::object& out) {
    if (RtdCurveFromName(sensor)) {
        const ResistanceSensor s = ResistanceArg(sensor, "sensitivity", r0);
        return SlopeOf(*s.curve, t, unit, emfUnit, errors, out);
    }
    const SensorType s = SensorArg(sensor);
    if (NumberKeyword(r0, "r0")) throw py::value_error(R0Refused(sensor));
    return SlopeOf(BuiltInCurve(s), t, unit, emfUnit, errors, out);
}

py::dict ToleranceOf(std::string_view sensor, const py::object& t, std::string_view unit, std::string_view errors) {
    // No class of the curves' standards is confirmed: none, as for D, A and
    // L, and likewise a temperature outside the curve's range is refused.
    if (const auto id = RtdCurveFromName(sensor)) {
        const std::unique_ptr<Curve> curve = MakeRtdCurve(*id, InfoOf(*id).defaultR0);
        const CurveUnits units{UnitArg(unit), EmfScale::Microvolt};
        const bool raise = RaiseArg(errors);
        const Input in = InputArg(t, "t");
        if (raise) {
            Run(in, true, py::none(), [&](auto x, auto y, const StopAsked& stop) {
                return Outcome{ReadingsAt(*curve, x, y, units, 0.0, stop)};
            });
        }
        return {};
    }
    const SensorType s = SensorArg(sensor);
    const TemperatureUnit u = UnitArg(unit);
    const bool raise = RaiseArg(errors);
    const Input in = InputArg(t, "t");
    py::dict classes;
    for (const std::string_view c : ClassesOf(s)) {
        classes[py::str(std::string(c))] = Run(in, raise, py::none(), [&](auto x, auto y, const StopAsked& stop) {
            return Outcome{TolerancesAt(s, c, x, y, u, stop)};
        });
    }
    // A sensor without classes still refuses a temperature outside its
    // range, as every other sensor does.
    if (raise && classes.empty()) {
        Run(in, true, py::none(),
            [&](auto x, auto y, const StopAsked& stop) { return Outcome{TolerancesAt(s, "", x, y, u, stop)}; });
    }
    return classes;
}

// A calibrated sensor of the sensors file and its curve (and, for an SPRT,
// its curve of W = R/R(TPW) as well).
struct ProfileCurve {
    Profile profile;
    std::unique_ptr<Curve> curve;
    std::unique_ptr<Curve> ratio;
    std::vector<std::string> notes;  // ProfileNotes: where two ITS-90 sub-ranges do not meet
};

std::string_view QuantityName(Quantity q) {
    switch (q) {
        case Quantity::Emf: return "emf";
        case Quantity::Resistance: return "resistance";
        case Quantity::Ratio: break;
    }
    return "ratio";
}

// The profile's curve for `quantity`: None is its own; "ratio" is W for an
// SPRT.
const Curve& CurveFor(const ProfileCurve& p, const std::optional<std::string>& quantity) {
    if (!quantity || *quantity == QuantityName(p.curve->quantity())) return *p.curve;
    if (*quantity == "ratio" && p.ratio) return *p.ratio;
    const std::string own(QuantityName(p.curve->quantity()));
    if (*quantity != "emf" && *quantity != "resistance" && *quantity != "ratio") {
        throw py::value_error("unknown quantity " + Quoted(*quantity) + "; choose one of: emf resistance ratio");
    }
    throw py::value_error(p.profile.name + " gives " + own + (p.ratio ? " or ratio" : "") + ", not " + *quantity);
}

py::object ProfileToTemperature(const ProfileCurve& p, const py::object& x, std::string_view unit,
                                const std::optional<std::string>& emfUnit, const py::object& refJunction,
                                const std::optional<std::string>& quantity, std::string_view errors,
                                const py::object& out) {
    const Curve& curve = CurveFor(p, quantity);
    RefuseEmfOptions(curve, "to_temperature", emfUnit, refJunction);
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    Input in = InputArg(x, "x");
    const JunctionInput j = JunctionArg(curve, refJunction, units.temperature, in);
    return RunWithJunction(curve, in, j, raise, out, [&](auto v, auto y, Junctions junctions, const StopAsked& stop) {
        return TemperaturesOfReadings(curve, v, y, units, junctions, stop);
    });
}

py::object ProfileFromTemperature(const ProfileCurve& p, const py::object& t, std::string_view unit,
                                  const std::optional<std::string>& emfUnit, const py::object& refJunction,
                                  const std::optional<std::string>& quantity, std::string_view errors,
                                  const py::object& out) {
    const Curve& curve = CurveFor(p, quantity);
    RefuseEmfOptions(curve, "from_temperature", emfUnit, refJunction);
    const CurveUnits units{UnitArg(unit), EmfUnitArg(emfUnit)};
    const bool raise = RaiseArg(errors);
    Input in = InputArg(t, "t");
    const JunctionInput j = JunctionArg(curve, refJunction, units.temperature, in);
    return RunWithJunction(curve, in, j, raise, out, [&](auto v, auto y, Junctions junctions, const StopAsked& stop) {
        return ReadingsAt(curve, v, y, units, junctions, stop);
    });
}

py::object ProfileSensitivity(const ProfileCurve& p, const py::object& t, std::string_view unit,
                              const std::optional<std::string>& emfUnit, std::string_view errors,
                              const py::object& out) {
    return SlopeOf(*p.curve, t, unit, emfUnit, errors, out);
}

std::shared_ptr<ProfileCurve> WithCurves(Profile profile) {
    auto p = std::make_shared<ProfileCurve>();
    p->curve = MakeCurve(profile);
    if (KindOf(profile) == CurveKind::Its90) p->ratio = MakeCurve(profile, Quantity::Ratio);
    p->notes = ProfileNotes(profile);
    p->profile = std::move(profile);
    return p;
}

// Raises what Python's open() raises for the errno that stopped reading.
[[noreturn]] void RaiseOsError(int error, const std::string& message, const py::object& path) {
    PyErr_SetObject(PyExc_OSError, py::make_tuple(error, message, path).ptr());
    throw py::error_already_set();
}

// The profiles of a sensors file, in the file's order, read and parsed with
// the interpreter lock released. `path` is bytes (the file system's
// encoding) or None for the default file, which may be missing.
py::list LoadProfiles(const std::optional<py::bytes>& path, const py::object& shownPath) {
    const std::string file = path ? std::string(*path) : DefaultSensorsPath();
    py::list profiles;
    if (!path && file.empty()) return profiles;  // neither XDG_CONFIG_HOME nor HOME is set
    SensorsRead read;
    std::vector<std::shared_ptr<ProfileCurve>> loaded;
    {
        py::gil_scoped_release release;
        read = ReadSensorsFile(file, !path);
        if (read.problems.empty()) {
            for (Profile& profile : read.file->profiles) loaded.push_back(WithCurves(std::move(profile)));
        }
    }
    if (read.error == EINTR && PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (read.error != 0) {
        RaiseOsError(read.error,
                     read.error == EFBIG ? "larger than 16 MiB, which no sensors file is" : std::strerror(read.error),
                     path ? shownPath : py::object(py::str(file)));
    }
    if (!read.problems.empty()) {
        std::string text;
        for (const FileProblem& problem : read.problems) {
            if (!text.empty()) text += '\n';
            text += problem.text();
        }
        throw py::value_error(text);
    }
    for (auto& p : loaded) profiles.append(py::cast(p));
    return profiles;
}

// A profile from its [[sensor]] text, as pickling keeps it.
std::shared_ptr<ProfileCurve> ProfileFromText(const std::string& text) {
    SensorsRead read = ParseSensorsText(text, "<profile>");
    if (!read.problems.empty() || read.file->profiles.size() != 1) throw py::value_error("not the text of one profile");
    return WithCurves(std::move(read.file->profiles.front()));
}

// The problems of a file as the text of a ValueError, one per line.
[[noreturn]] void RaiseProblems(const std::vector<FileProblem>& problems) {
    std::string text;
    for (const FileProblem& problem : problems) {
        if (!text.empty()) text += '\n';
        text += problem.text();
    }
    throw py::value_error(text);
}

// A calibration run from the bytes of its files (Python reads them, so that
// a file that cannot be read raises what open() raises): the columns of the
// command line's results table as texts, per cell, and each cell's reason
// for "Error". The sensors file is the calculator's own (which may be
// missing) when none is given, and is read only when the run names a profile.
py::dict CalibrateRun(const std::string& runText, const std::string& runPath,
                      const std::optional<std::string>& readingsText, const std::string& readingsPath,
                      const std::optional<std::string>& sensorsText, const std::string& sensorsPath,
                      const std::optional<std::string>& unit) {
    std::optional<TemperatureUnit> resultsUnit;
    if (unit) resultsUnit = UnitArg(*unit);
    RunRead read;
    CalibrationResults results;
    std::vector<FileProblem> problems;
    SensorsRead sensors;
    std::string shownSensors = sensorsPath;
    {
        py::gil_scoped_release release;
        read = ParseRunText(runText, runPath);
        if (read.run && readingsText) problems = AddReadingsCsv(*read.run, *readingsText, readingsPath);
        if (read.run && problems.empty() && NeedsProfiles(*read.run)) {
            if (sensorsText) {
                sensors = ParseSensorsText(*sensorsText, sensorsPath);
            } else {
                shownSensors = DefaultSensorsPath();
                if (!shownSensors.empty()) sensors = ReadSensorsFile(shownSensors, true);
            }
        }
    }
    if (!read.problems.empty()) RaiseProblems(read.problems);
    if (!problems.empty()) RaiseProblems(problems);
    if (sensors.error != 0) {
        RaiseOsError(
            sensors.error,
            sensors.error == EFBIG ? "larger than 16 MiB, which no sensors file is" : std::strerror(sensors.error),
            py::str(shownSensors));
    }
    if (!sensors.problems.empty()) RaiseProblems(sensors.problems);
    auto& run = *read.run;
    if (run.points.empty()) {
        throw py::value_error(runPath + ": no set point to calibrate at: give [[point]] tables or readings");
    }
    {
        py::gil_scoped_release release;
        const std::span<const Profile> profiles =
            sensors.file ? std::span<const Profile>(sensors.file->profiles) : std::span<const Profile>();
        problems = ResolveSensors(run, profiles, shownSensors);
        if (problems.empty()) results = Calibrate(run, resultsUnit.value_or(run.header.unit));
    }
    if (!problems.empty()) RaiseProblems(problems);
    py::list setpoint, phase, tRef, uut, mean, tUut, error, expanded, limit, verdict, reason;
    for (const CalibrationCell& c : results.cells) {
        setpoint.append(c.setpointText);
        phase.append(std::string(PhaseName(c.phase)));
        tRef.append(c.tRefText);
        uut.append(run.uuts[c.uut].id);
        mean.append(c.meanText);
        tUut.append(c.tUutText);
        error.append(c.errorText);
        expanded.append(c.expandedText);
        limit.append(c.limitText);
        verdict.append(std::string(VerdictName(c.verdict)));
        reason.append(c.reason);
    }
    py::dict columns;
    columns["setpoint"] = setpoint;
    columns["phase"] = phase;
    columns["t_ref"] = tRef;
    columns["uut"] = uut;
    columns["mean"] = mean;
    columns["t_uut"] = tUut;
    columns["e"] = error;
    columns["U"] = expanded;
    columns["L"] = limit;
    columns["verdict"] = verdict;
    columns["reason"] = reason;
    columns["unit"] = std::string(UnitSymbol(results.unit));
    return columns;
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
    m.doc() = "The compiled conversions of the quelvarin package; import quelvarin instead.";
    m.attr("__version__") = QUELVARIN_VERSION;

    // numpy now, and every table the conversions form once: nothing is
    // then first set up while another thread may fork.
    const py::module_ numpy = py::module_::import("numpy");
    gNumpy.bool_ = py::object(numpy.attr("bool_")).release();
    gNumpy.generic = py::object(numpy.attr("generic")).release();
    gNumpy.float64 = py::object(numpy.attr("float64")).release();
    gNumpy.broadcastArrays = py::object(numpy.attr("broadcast_arrays")).release();
    gNumpy.ellipsis = py::ellipsis().release();
    const py::array_t<double> probe(1);  // pybind11's own handle on numpy's C interface, taken now
    {
        py::gil_scoped_release release;
        FormEveryTable();
    }

    // The package's wrappers in __init__.py give these their signatures,
    // keywords and documentation; here every argument is positional.
    m.def("temp_to_emf", &TempToEmf);
    m.def("emf_to_temp", &EmfToTemp);
    m.def("temp_to_ohms", &TempToOhms);
    m.def("ohms_to_temp", &OhmsToTemp);
    m.def("sensitivity", &SensitivityOf);
    m.def("tolerance", &ToleranceOf);
    m.def("load_profiles", &LoadProfiles);
    m.def("sensors", &Sensors);
    m.def("curves", &Curves);
    m.def("calibrate", &CalibrateRun);
    m.def("profile_from_text", &ProfileFromText);
    // The sensors file's own name comparison (NFC, full case folding), so
    // the dict of profiles finds a name exactly as the file and the command
    // line do.
    m.def("name_key", [](const std::string& name) { return NameKey(name); });

    py::class_<ProfileCurve, std::shared_ptr<ProfileCurve>>(m, "Curve")
        .def_property_readonly("name", [](const ProfileCurve& p) { return p.profile.name; })
        .def_property_readonly("kind", [](const ProfileCurve& p) { return std::string(KindName(KindOf(p.profile))); })
        .def_property_readonly("certificate", [](const ProfileCurve& p) { return p.profile.certificate; })
        .def_property_readonly("range",
                               [](const ProfileCurve& p) {
                                   const TemperatureRange r = p.curve->range();
                                   return py::make_tuple(r.lowest, r.highest);
                               })
        .def_property_readonly("quantity",
                               [](const ProfileCurve& p) { return std::string(QuantityName(p.curve->quantity())); })
        .def_property_readonly("text", [](const ProfileCurve& p) { return ProfileText(p.profile); })
        .def_property_readonly("notes", [](const ProfileCurve& p) { return p.notes; })
        .def("to_temperature", &ProfileToTemperature)
        .def("from_temperature", &ProfileFromTemperature)
        .def("sensitivity", &ProfileSensitivity)
        .def("described", [](const ProfileCurve& p) {
            const TemperatureRange r = p.curve->range();
            return std::string(KindName(KindOf(p.profile))) + ", " + NumberToText(r.lowest) + " to " +
                   NumberToText(r.highest) + " degC";
        });
}
