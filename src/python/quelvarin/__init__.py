"""Thermocouple and platinum RTD conversions over whole numpy arrays.

quelvarin puts the calculator's core in Python: thermocouple EMF to and from
temperature for types K, T, J, N, E, R, S and B (ITS-90 reference functions,
IEC 60584-1), the refractory types C, D and A, and type L; platinum RTD
resistance to and from temperature for PT100, PT200, PT500 and PT1000
(Callendar-Van Dusen with the IEC 60751 constants); sensitivities and the
standards' tolerance classes; and calibrated sensors from the calculator's
sensors file (Callendar-Van Dusen, ITS-90 SPRTs, thermocouples with a
deviation polynomial, thermistors).

Every function takes a number or any array-like of numbers (int or float of
any width, any shape, contiguous or not) and gives a float for a number, or a
float64 array of the same shape. The whole array is converted in C++ in one
pass, with the interpreter lock released, so other threads run meanwhile.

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
emf_unit="uV" (default) or "mV"; resistances in ohms. A thermocouple's
reference junction at ref_junction (in `unit`) makes EMFs what a meter with
its terminals there reads: E(t) - E(ref_junction); None is the reference
functions' own junction at 0 degC.

Bad input:
  * an unknown sensor, unit, method or errors value raises ValueError naming
    it and the choices; so does a thermocouple function given a platinum
    sensor, and a reference junction outside the type's range;
  * a value outside the sensor's range gives NaN; with errors="raise" it
    raises ValueError naming the first such index, its value and the range
    (or, for EMFs, why no temperature has it: type D between its sets, type B
    at or below 0 uV);
  * NaN in gives NaN out;
  * text, booleans, complex numbers, None or other objects raise TypeError.

Functions:
  temp_to_emf(sensor, t, *, unit="C", emf_unit="uV", ref_junction=None, errors="nan")
  emf_to_temp(sensor, e, *, method="exact", unit="C", emf_unit="uV", ref_junction=None, errors="nan")
  temp_to_ohms(sensor, t, *, unit="C", errors="nan", r0=None, wires=4, lead=None, leads=None)
  ohms_to_temp(sensor, r, *, method="exact", unit="C", errors="nan", r0=None, wires=4, lead=None, leads=None)
  sensitivity(sensor, t, *, unit="C", emf_unit="uV", errors="nan", r0=None)
  tolerance(sensor, t, *, unit="C", errors="nan")  -> {class name: deviations}
  sensors()  -> the sixteen sensors' names
  curves()  -> the resistance-thermometer curves' names ("ni-din", "cu10", ...),
      which temp_to_ohms, ohms_to_temp, sensitivity and tolerance take as
      sensor, at any r0; wires=2|3 with lead or leads=(R1, R2) reads through
      the leads
  load_profiles(path=None)  -> {name: Profile}, the calibrated sensors of a
      sensors file, each with to_temperature(x) and from_temperature(t)
"""

from ._quelvarin import (
    Profile,
    __version__,
    curves,
    emf_to_temp,
    load_profiles,
    ohms_to_temp,
    sensitivity,
    sensors,
    temp_to_emf,
    temp_to_ohms,
    tolerance,
)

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
]
