"""Thermocouple and resistance thermometer conversions over whole numpy arrays.

quelvarin puts the calculator's core in Python: thermocouple EMF to and from
temperature for types K, T, J, N, E, R, S and B (ITS-90 reference functions,
IEC 60584-1), the refractory types C, D and A, and type L; platinum RTD
resistance to and from temperature for PT100, PT200, PT500 and PT1000
(Callendar-Van Dusen with the IEC 60751 constants) and for eleven other
resistance-thermometer curves (platinum, nickel and copper, at any R0),
through 2- or 3-wire leads too; sensitivities and the standards' tolerance
classes; and calibrated sensors from the calculator's
sensors file (Callendar-Van Dusen, ITS-90 SPRTs, thermocouples with a
deviation polynomial, thermistors).

Every function takes a number or any array-like of numbers (int or float of
any width, any shape, contiguous or not) and gives a float for a Python
number, numpy's float64 for a numpy scalar or 0-d array, or a float64 array
of the same shape and layout (Fortran order kept); `out=` takes a float64
array to write into, as numpy's functions do. A masked array gives a masked
array with the same mask; a pandas Series (nullable Float64 and Int64 too,
missing values as NaN) a Series with its index and name. The whole array is
converted in C++ a block at a time, with the interpreter lock released, so
other threads run meanwhile; Ctrl+C stops it within a fraction of a second.

    >>> import numpy as np, quelvarin
    >>> t = np.array([[0.0, 100.0], [500.0, 1000.0]])
    >>> e = quelvarin.temp_to_emf("K", t)              # microvolts
    >>> quelvarin.emf_to_temp("K", e)                   # back, to 1e-9 degC
    array([[   0.,  100.],
           [ 500., 1000.]])
    >>> quelvarin.temp_to_ohms("PT100", 100.0)
    138.50549999999998

Figures are unrounded doubles, the very ones the calculator computes before
it rounds a figure for display: temperature to EMF and to resistance evaluate
the reference equations; EMF and resistance to temperature either solve them
exactly (method="exact", the default, to within 1e-9 degC) or interpolate in
the whole-degree tables the calculator uses by default (method="table").

Units: temperatures in unit="C" (default), "F" or "K"; EMFs in
emf_unit="uV" (default; "µV" too) or "mV", in any case; resistances in ohms.
A thermocouple's reference junction at ref_junction (in `unit`) makes EMFs
what a meter with its terminals there reads: E(t) - E(ref_junction); None is
the reference functions' own junction at 0 degC. An array of junctions
broadcasts against the values (one per sample).

Bad input:
  * an unknown sensor, unit, method or errors value raises ValueError naming
    it and the choices; so does a thermocouple function given a platinum
    sensor, and a reference junction outside the type's range;
  * a value outside the sensor's range gives NaN; with errors="raise" it
    raises ValueError naming the first such index, its value and the range
    (or, for EMFs, why no temperature has it: type D between its sets, type B
    at or below 0 uV);
  * NaN in gives NaN out;
  * text, booleans (alone, in an array or in a list), complex numbers, None
    or other objects raise TypeError; so does emf_unit or ref_junction given
    where the sensor gives no EMF, and such a value as r0, lead, wires or in
    leads;
  * r0 for a sensor other than a curve, a non-finite r0 or lead, wires other
    than 2, 3 or 4, 2 or 3 wires without lead or leads, a lead with 4 wires,
    and method="table" for a curve or through leads raise ValueError.

Functions:
  temp_to_emf(sensor, t, *, unit="C", emf_unit="uV", ref_junction=None, errors="nan", out=None)
  emf_to_temp(sensor, e, *, method="exact", unit="C", emf_unit="uV", ref_junction=None, errors="nan", out=None)
  temp_to_ohms(sensor, t, *, unit="C", errors="nan", r0=None, wires=4, lead=None, leads=None, out=None)
  ohms_to_temp(sensor, r, *, method="exact", unit="C", errors="nan", r0=None, wires=4, lead=None, leads=None,
               out=None)
  sensitivity(sensor, t, *, unit="C", emf_unit=None, errors="nan", r0=None, out=None)
  tolerance(sensor, t, *, unit="C", errors="nan")  -> {class name: deviations}
  sensors()  -> the sixteen sensors' names
  curves()  -> the resistance-thermometer curves' names ("ni-din", "cu10", ...),
      which temp_to_ohms, ohms_to_temp, sensitivity and tolerance take as
      sensor, at any r0; wires=2|3 with lead or leads=(R1, R2) reads through
      the leads
  load_profiles(path=None)  -> {name: Profile}, the calibrated sensors of a
      sensors file (names found in any case), each with to_temperature(x)
      and from_temperature(t); a profile's notes (where two ITS-90
      sub-ranges do not meet) are also given as a UserWarning
  calibrate(run_file, readings=None, sensors=None, *, unit=None)
      -> {column: numpy array}, a calibration run's results table as
      `quelvarin-cli calibrate` prints it
"""

import os as _os
import sys as _sys
import warnings as _warnings

import numpy as _np

from . import _quelvarin as _core

__version__ = _core.__version__

__all__ = [
    "temp_to_emf",
    "emf_to_temp",
    "temp_to_ohms",
    "ohms_to_temp",
    "sensitivity",
    "tolerance",
    "sensors",
    "curves",
    "load_profiles",
    "Profile",
    "calibrate",
]


# What numpy and pandas containers hold is converted as a plain array and
# given back in the same container: a masked array keeps its mask (a masked
# value is converted as NaN, so it neither gives a figure nor raises), a
# pandas Series its index and name. pandas is looked at only when it is
# already imported: nothing here imports it.
def _unwrap(x):
    if isinstance(x, _np.ma.MaskedArray):
        mask = _np.ma.getmaskarray(x).copy()
        if x.dtype.kind == "b":
            return x, None  # refused below, as any boolean array
        data = _np.array(x.data, dtype=_np.float64, copy=True, order="K")
        data[mask] = _np.nan
        return data, lambda y: _np.ma.MaskedArray(y, mask=mask)
    pandas = _sys.modules.get("pandas")
    if pandas is not None and isinstance(x, pandas.Series):
        index, name = x.index, x.name
        return _series_values(pandas, x), lambda y: pandas.Series(y, index=index, name=name, copy=False)
    return x, None


def _series_values(pandas, series):
    dtype = series.dtype
    if isinstance(dtype, pandas.api.extensions.ExtensionDtype) and dtype.kind in "iuf":
        return series.to_numpy(dtype=_np.float64, na_value=_np.nan)  # nullable Float64, Int64, ...
    return series.to_numpy()


def _converted(convert, x, *options, out=None):
    values, wrap = _unwrap(x)
    result = convert(values, *options, out)
    return result if wrap is None or out is not None else wrap(result)


def _sensor_code(sensor):
    if not isinstance(sensor, str):
        raise TypeError(f"sensor must be a str naming a sensor, not {type(sensor).__name__}")
    return sensor


def temp_to_emf(sensor, t, *, unit="C", emf_unit="uV", ref_junction=None, errors="nan", out=None):
    """Thermocouple EMF at temperature t: the reference function, unrounded.

    sensor: a thermocouple type, "K" "T" "J" "N" "E" "R" "S" "B" "C" "D" "A" or "L".
    t: a number or an array-like of numbers, in `unit` ("C", "F" or "K").
    emf_unit: "uV" (or "µV") or "mV" for the result.
    ref_junction: None (the reference functions' junction, 0 degC) or the
        reference junction's temperature in `unit`, a number or an array
        that broadcasts against t: the result is then what a meter reads,
        E(t) - E(ref_junction). A junction outside the type's range raises
        ValueError.
    errors: "nan" (a temperature outside the type's range gives NaN) or "raise"
        (ValueError naming the first such index, its value and the range).
    out: None, or a float64 array of the result's shape to write into.

    A number gives a float; an array gives a float64 array of its shape. NaN in
    gives NaN out.
    """
    s = _sensor_code(sensor)
    junction, _ = _unwrap(ref_junction)
    return _converted(lambda x, *o: _core.temp_to_emf(s, x, *o), t, unit, emf_unit, junction, errors, out=out)


def emf_to_temp(sensor, e, *, method="exact", unit="C", emf_unit="uV", ref_junction=None, errors="nan", out=None):
    """Temperature at which a thermocouple gives EMF e, in `unit`.

    sensor: a thermocouple type, "K" "T" "J" "N" "E" "R" "S" "B" "C" "D" "A" or "L".
    e: a number or an array-like of numbers, in `emf_unit` ("uV" or "mV").
    method: "exact" solves the reference function to within 1e-9 degC (near
        -270 degC types T and E resolve only to about 1e-7 degC: there the
        function's double evaluation is uncertain by that much); "table"
        interpolates linearly in the whole-degree table as the calculator's
        default does, giving the temperature it holds before rounding it.
    unit: "C", "F" or "K" for the result (and for ref_junction).
    ref_junction: None (0 degC) or the reference junction's temperature in
        `unit`, a number or an array that broadcasts against e: e is then
        what a meter reads, and E(ref_junction) is added before the inverse.
    errors: "nan" (an EMF outside the type's range, in type D's gap between its
        two sets, or type B's at or below 0 uV where two temperatures share each
        EMF, gives NaN) or "raise" (ValueError naming the first such index, its
        value and why).
    out: None, or a float64 array of the result's shape to write into.

    A number gives a float; an array gives a float64 array of its shape. NaN in
    gives NaN out.
    """
    s = _sensor_code(sensor)
    junction, _ = _unwrap(ref_junction)
    return _converted(lambda x, *o: _core.emf_to_temp(s, x, *o), e, method, unit, emf_unit, junction, errors,
                      out=out)


def temp_to_ohms(sensor, t, *, unit="C", errors="nan", r0=None, wires=4, lead=None, leads=None, out=None):
    """Resistance in ohms at temperature t, unrounded, as the meter reads it.

    sensor: "PT100", "PT200", "PT500" or "PT1000" (Callendar-Van Dusen with the
        IEC 60751 constants, -200 to 850 degC), or a curve of curves() (any
        case): "pt392" "pt3911" "jpt" "pt-gost" "pt3902" "ni-din" "ni-gost"
        "ni120" "ni-tk5000" "cu-gost" "cu10".
    t: a number or an array-like of numbers, in `unit` ("C", "F" or "K").
    errors: "nan" (a temperature outside the range gives NaN) or "raise"
        (ValueError naming the first such index, its value and the range).
    r0: a curve's R0 in ohms (None: its usual one, 100; ni120 120, ni-tk5000
        1000, cu10 9.035); the four built-in sensors take none.
    wires: 2, 3 or 4. With 2 or 3, lead (ohms per wire, equal leads) or leads
        (R1, R2): a 2-wire meter reads R + R1 + R2, a 3-wire one R + R1 - R2.
        With 4, no lead.
    out: None, or a float64 array of the result's shape to write into.

    A number gives a float; an array gives a float64 array of its shape.
    """
    s = _sensor_code(sensor)
    return _converted(lambda x, *o: _core.temp_to_ohms(s, x, *o), t, unit, errors, r0, wires, lead, leads, out=out)


def ohms_to_temp(sensor, r, *, method="exact", unit="C", errors="nan", r0=None, wires=4, lead=None, leads=None,
                 out=None):
    """Temperature at which a resistance thermometer reads r (ohms), in `unit`.

    sensor: "PT100", "PT200", "PT500" or "PT1000", or a curve of curves() (see
        temp_to_ohms).
    method: "exact" solves the sensor's equation to within 1e-9 degC; "table"
        interpolates linearly in the whole-degree table of hundredths of an ohm as
        the calculator's default does, giving the temperature it holds before
        rounding it. A curve, or any sensor read through leads, takes "exact"
        only.
    unit: "C", "F" or "K" for the result.
    errors: "nan" or "raise", as for emf_to_temp.
    r0, wires, lead, leads: as for temp_to_ohms; r is what the meter reads,
        and the leads come off before the inverse.
    out: None, or a float64 array of the result's shape to write into.

    A number gives a float; an array gives a float64 array of its shape.
    """
    s = _sensor_code(sensor)
    return _converted(lambda x, *o: _core.ohms_to_temp(s, x, *o), r, method, unit, errors, r0, wires, lead, leads,
                      out=out)


def sensitivity(sensor, t, *, unit="C", emf_unit=None, errors="nan", r0=None, out=None):
    """The slope of a sensor's curve at temperature t.

    sensor: a built-in sensor's name, a curve of curves() (see temp_to_ohms),
        or a Profile from load_profiles.
    In `emf_unit` ("uV", the default, or "mV") per degree of `unit` for a
    thermocouple (the Seebeck coefficient, which the reference junction does
    not change), in ohms per degree for a resistance thermometer or a
    resistance profile (emf_unit is then refused with TypeError). At a joint
    between two coefficient sets, the set that ends there.
    errors: "nan" or "raise", as for temp_to_emf.
    r0: a curve's R0 in ohms, as for temp_to_ohms; other sensors take none.
    out: None, or a float64 array of the result's shape to write into.
    """
    if isinstance(sensor, Profile):
        if r0 is not None:
            raise ValueError(f"r0 applies to the curves ({' '.join(curves())}), not the profile {sensor.name!r}")
        curve = sensor._curve
        return _converted(lambda x, *o: curve.sensitivity(x, *o), t, unit, emf_unit, errors, out=out)
    s = _sensor_code(sensor)
    return _converted(lambda x, *o: _core.sensitivity(s, x, *o), t, unit, emf_unit, errors, r0, out=out)


def tolerance(sensor, t, *, unit="C", errors="nan"):
    """The permissible deviations of a sensor's tolerance classes at temperature t.

    A dict from class name ("Class 1", "Class A", "Standard", ...) to the
    deviation in degrees of `unit` (a float for a number, an array for an array),
    NaN where the class does not cover the temperature: IEC 60584-1 for K J T E
    N R S B, IEC 60751 for the platinum sensors, ASTM E230 for C; an empty dict
    for D, A and L and for the curves of curves(), which have none confirmed.
    errors: "nan" or "raise" for a temperature outside the sensor's range
        (D, A, L and the curves too).
    """
    s = _sensor_code(sensor)
    values, wrap = _unwrap(t)
    classes = _core.tolerance(s, values, unit, errors)
    return classes if wrap is None else {name: wrap(d) for name, d in classes.items()}


def sensors():
    """The sixteen sensors' names, in the calculator's order.

    K T J N E R S B C D A L PT100 PT200 PT500 PT1000. Any case, and "PT-100"
    and the like, are accepted wherever a sensor is named.
    """
    return _core.sensors()


def curves():
    """The resistance-thermometer curves beside the sixteen sensors, in order.

    pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120 ni-tk5000 cu-gost
    cu10. temp_to_ohms, ohms_to_temp, sensitivity and tolerance take each as
    sensor, in any case, at any r0.
    """
    return _core.curves()


def _folded(name):
    """A name as the sensors file compares names: NFC, full case folding."""
    return _core.name_key(name) if isinstance(name, str) else name


class Profiles(dict):
    """The profiles of a sensors file by name, in the file's order.

    A name is found in any case and Unicode spelling, as the sensors file and
    the command line find it: profiles["prt-4411"] is profiles["PRT-4411"],
    profiles["ofen-ä"] is profiles["Ofen-Ä"].
    """

    def __missing__(self, name):
        folded = _folded(name)
        for key, profile in self.items():
            if _folded(key) == folded:
                return profile
        raise KeyError(name)

    def __contains__(self, name):
        return dict.__contains__(self, name) or any(_folded(k) == _folded(name) for k in self)

    def get(self, name, default=None):
        return self[name] if name in self else default


class Profile:
    """A calibrated sensor of the sensors file; load_profiles gives them.

    Its curve is the certificate's equation over the profile's range: cvd
    (Callendar-Van Dusen), its90 (an SPRT's deviation functions, in ohms, or
    in W = R/R(TPW) with quantity="ratio"), thermocouple (a type's reference
    function plus a deviation polynomial, in uV), steinhart-hart and beta
    (thermistors, in ohms). Figures are unrounded; the command line shows them
    at the certificate's resolution. A profile pickles and copies.
    """

    __slots__ = ("_curve",)

    def __init__(self, *args, **kwargs):
        """Not for use: load_profiles() gives profiles."""
        raise TypeError("Profile objects come from quelvarin.load_profiles()")

    @classmethod
    def _of(cls, curve):
        profile = object.__new__(cls)
        profile._curve = curve
        return profile

    @property
    def name(self):
        """The profile's name, as the file writes it."""
        return self._curve.name

    @property
    def kind(self):
        """"cvd", "its90", "thermocouple", "steinhart-hart" or "beta"."""
        return self._curve.kind

    @property
    def certificate(self):
        """The certificate's text, or ""."""
        return self._curve.certificate

    @property
    def range(self):
        """The range the curve covers, (lowest, highest) in degC."""
        return self._curve.range

    @property
    def quantity(self):
        """What the curve gives: "emf" (uV) or "resistance" (ohms)."""
        return self._curve.quantity

    @property
    def notes(self):
        """What a user of the curve should know, one sentence each, as a list.

        Where two ITS-90 sub-ranges do not meet: the step's size in mK and the
        W that reads as the joint. load_profiles also gives each as a
        UserWarning.
        """
        return self._curve.notes

    def to_temperature(self, x, *, unit="C", emf_unit=None, ref_junction=None, quantity=None, errors="nan",
                       out=None):
        """Temperature at which the sensor reads x (ohms, W, or EMF in `emf_unit`), in `unit`.

        The curve's exact inverse, to within 1e-9 degC. A number gives a float,
        an array a float64 array of its shape. emf_unit ("uV" or "mV") and
        ref_junction (None, or the reference junction's temperature in `unit`,
        a number or an array that broadcasts against x) are taken by
        thermocouple profiles only; others raise TypeError. quantity: None (the
        profile's own), or "ratio" for an its90 profile read in W = R/R(TPW).
        errors: "nan" (a value outside the range gives NaN) or "raise"
        (ValueError naming the first such index, its value and the range).
        out: None, or a float64 array of the result's shape to write into.
        """
        curve = self._curve
        junction, _ = _unwrap(ref_junction)
        return _converted(lambda v, *o: curve.to_temperature(v, *o), x, unit, emf_unit, junction, quantity, errors,
                          out=out)

    def from_temperature(self, t, *, unit="C", emf_unit=None, ref_junction=None, quantity=None, errors="nan",
                         out=None):
        """What the sensor reads at temperature t (in `unit`): ohms, W, or EMF in `emf_unit`.

        For a thermocouple profile with ref_junction, what a meter with its
        terminals there reads. emf_unit, ref_junction, quantity, errors and out
        as for to_temperature.
        """
        curve = self._curve
        junction, _ = _unwrap(ref_junction)
        return _converted(lambda v, *o: curve.from_temperature(v, *o), t, unit, emf_unit, junction, quantity, errors,
                          out=out)

    def __repr__(self):
        return f"<quelvarin.Profile {self.name!r} {self._curve.described()}>"

    def __reduce__(self):
        return (_profile_from_text, (self._curve.text,))

    def __copy__(self):
        return self

    def __deepcopy__(self, memo):
        return self  # a profile never changes


def _profile_from_text(text):
    return Profile._of(_core.profile_from_text(text))


def load_profiles(path=None):
    """The calibrated sensors of a sensors file, as a dict from name to Profile.

    path: the file (a str, bytes or os.PathLike); None reads the calculator's
        own, $XDG_CONFIG_HOME/quelvarin/sensors.toml
        (~/.config/quelvarin/sensors.toml without XDG_CONFIG_HOME), which may
        be missing: then no profiles.
    The dict finds a name in any case, as the file does. Each note of a
    profile (see Profile.notes) is given as a UserWarning, "name: note", as
    `quelvarin-cli sensors` says it beside its listing. A file that cannot
    be read raises what open() would (FileNotFoundError, IsADirectoryError,
    PermissionError, ... with its errno; ValueError for a path holding a NUL
    byte); one with problems raises ValueError naming each at its line and
    column. The file is read and parsed with the interpreter lock released.
    See quelvarin-cli(1) for the file's form.
    """
    if path is None:
        loaded = _core.load_profiles(None, None)
    else:
        name = _os.fspath(path)
        encoded = _os.fsencode(name)
        if b"\0" in encoded:
            raise ValueError("embedded null byte")
        loaded = _core.load_profiles(encoded, name)
    for curve in loaded:
        for note in curve.notes:
            _warnings.warn(f"{curve.name}: {note}", UserWarning, stacklevel=2)
    return Profiles((curve.name, Profile._of(curve)) for curve in loaded)


def _file_bytes(path):
    """The bytes of a file the caller names, and its name for messages."""
    name = _os.fspath(path)
    if b"\0" in _os.fsencode(name):
        raise ValueError("embedded null byte")
    with open(name, "rb") as f:
        data = f.read()
    return data, _os.fsdecode(name)


def _figures(texts):
    return _np.array([float(t) if t else _np.nan for t in texts], dtype=_np.float64)


def calibrate(run_file, readings=None, sensors=None, *, unit=None):
    """The results of a calibration run, as `quelvarin-cli calibrate` prints them.

    run_file: the run file (TOML; a str, bytes or os.PathLike); readings: a
        data logger's CSV file of readings, added to the run's; sensors: the
        sensors file the run's profiles are in (None: the calculator's own,
        read only when the run names a profile).
    unit: None (the run's unit) or "C", "F", "K" for the temperatures.
    Gives a dict of numpy arrays, one element per cell (a set point's phase
    and UUT) in the command line's order: "setpoint", "t_ref", "mean",
    "t_uut", "e", "U", "L" (float64, the figures as shown: temperatures, e
    and L to 0.001, U to two significant digits; NaN where a cell has none),
    "phase", "uut", "verdict" ("pass", "conditional pass", "conditional
    fail", "fail" or "Error") and "reason" (why a cell is "Error", else "")
    as str arrays; and "unit", the temperatures' unit symbol.
    A file that cannot be read raises what open() would (FileNotFoundError,
    IsADirectoryError, PermissionError, ...); a run, readings or sensors file
    with problems raises ValueError naming each at its line and column.
    """
    run_bytes, run_name = _file_bytes(run_file)
    readings_bytes, readings_name = (None, "") if readings is None else _file_bytes(readings)
    sensors_bytes, sensors_name = (None, "") if sensors is None else _file_bytes(sensors)
    if unit is not None and not isinstance(unit, str):
        raise TypeError(f"unit must be a str, not {type(unit).__name__}")
    columns = _core.calibrate(run_bytes, run_name, readings_bytes, readings_name, sensors_bytes, sensors_name, unit)
    result = {}
    for key in ("setpoint", "phase", "t_ref", "uut", "mean", "t_uut", "e", "U", "L", "verdict", "reason"):
        values = columns[key]
        if key in ("phase", "uut", "verdict", "reason"):
            result[key] = _np.array(values, dtype=str) if values else _np.array([], dtype=str)
        else:
            result[key] = _figures(values)
    result["unit"] = columns["unit"]
    return result
