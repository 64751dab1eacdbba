"""The resistance-thermometer curves and lead wires through the module's keywords."""
import math

import numpy as np
import pytest

import quelvarin

q = quelvarin


def test_curves_lists_the_eleven():
    assert q.curves() == ["pt392", "pt3911", "jpt", "pt-gost", "pt3902", "ni-din", "ni-gost", "ni120",
                          "ni-tk5000", "cu-gost", "cu10"]


@pytest.mark.parametrize("sensor,kwargs,t,ohms", [
    ("ni-din", {"r0": 1000}, 100.0, 1617.785),
    ("NI-DIN", {}, 100.0, 161.7785),
    ("pt392", {}, 100.0, 139.200),
    ("cu10", {}, 25.0, 10.0004),
    ("ni120", {}, -80.0, 66.600),
    ("cu-gost", {"r0": 50}, -180.0, 10.264),
])
def test_curve_figures_both_ways(sensor, kwargs, t, ohms):
    r = q.temp_to_ohms(sensor, t, **kwargs)
    assert r == pytest.approx(ohms, abs=5e-4)
    assert q.ohms_to_temp(sensor, r, **kwargs) == pytest.approx(t, abs=1e-9)


def test_arrays_and_the_range():
    t = np.array([-60.0, 0.0, 250.0, 251.0])
    r = q.temp_to_ohms("ni-din", t)
    assert r[1] == 100.0 and math.isnan(r[3])
    with pytest.raises(ValueError, match="index 3: 251 °C lies above ni-din's range"):
        q.temp_to_ohms("ni-din", t, errors="raise")


@pytest.mark.parametrize("kwargs,reading", [
    ({"wires": 2, "lead": 0.5}, 101.0),
    ({"wires": 2, "leads": (0.3, 0.7)}, 101.0),
    ({"wires": 3, "leads": (0.5, 0.3)}, 100.2),
    ({"wires": 3, "lead": 0.5}, 100.0),
    ({"wires": 4}, 100.0),
])
def test_lead_wires_each_connection_both_ways(kwargs, reading):
    assert q.temp_to_ohms("PT100", 0.0, **kwargs) == pytest.approx(reading, abs=1e-12)
    assert q.ohms_to_temp("PT100", reading, **kwargs) == pytest.approx(0.0, abs=1e-9)
    assert q.ohms_to_temp("ni120", q.temp_to_ohms("ni120", 50.0, **kwargs), **kwargs) == pytest.approx(50.0, abs=1e-9)


def test_sensitivity_and_tolerance_of_a_curve():
    assert q.sensitivity("ni-din", 0.0) == pytest.approx(0.5485, abs=1e-12)
    assert q.sensitivity("ni-din", 0.0, r0=1000) == pytest.approx(5.485, abs=1e-11)
    assert q.tolerance("cu10", 20.0) == {}


@pytest.mark.parametrize("call,words", [
    (lambda: q.temp_to_ohms("ni-din", 0, r0=0), ["r0: R0 must be a resistance above 0 ohms"]),
    (lambda: q.temp_to_ohms("PT100", 0, r0=50), ["r0 applies to the curves"]),
    (lambda: q.sensitivity("K", 0, r0=50), ["r0 applies to the curves"]),
    (lambda: q.temp_to_ohms("K", 0), ["temp_to_ohms converts platinum sensors, not K", "pt392"]),
    (lambda: q.temp_to_ohms("ni-dn", 0), ["unknown sensor 'ni-dn'", "ni-din"]),
    (lambda: q.ohms_to_temp("PT100", 100, wires=2), ["wires=2 needs lead or leads"]),
    (lambda: q.ohms_to_temp("PT100", 100, wires=4, lead=1), ["a 4-wire connection takes no lead resistance"]),
    (lambda: q.ohms_to_temp("PT100", 100, wires=5, lead=1), ["2, 3 or 4"]),
    (lambda: q.ohms_to_temp("PT100", 100, wires=2, lead=-1), ["0 ohms or more"]),
    (lambda: q.ohms_to_temp("PT100", 100, wires=2, lead=1, leads=(1, 1)), ["give one"]),
    (lambda: q.ohms_to_temp("cu10", 9, method="table"), ["method='table' applies to the built-in sensors"]),
    (lambda: q.ohms_to_temp("PT100", 100, method="table", wires=2, lead=1), ["without leads"]),
])
def test_refusals(call, words):
    with pytest.raises(ValueError) as raised:
        call()
    for w in words:
        assert w in str(raised.value)


@pytest.mark.parametrize("call,error,words", [
    (lambda: q.temp_to_ohms("ni-din", 0, r0=True), TypeError, "r0 must be a number, not bool"),
    (lambda: q.temp_to_ohms("ni-din", 0, r0="100"), TypeError, "r0 must be a number, not str"),
    (lambda: q.temp_to_ohms("ni-din", 0, r0=[100.0]), TypeError, "r0 must be a number, not list"),
    (lambda: q.temp_to_ohms("PT100", 0, wires=2.0, lead=1), TypeError, "wires must be 2, 3 or 4, not float"),
    (lambda: q.temp_to_ohms("PT100", 0, wires=True, lead=1), TypeError, "not bool"),
    (lambda: q.temp_to_ohms("PT100", 0, wires=2, leads=0.5), TypeError, "leads must be a pair of numbers"),
    (lambda: q.temp_to_ohms("PT100", 0, wires=2, leads=(0.5,)), TypeError, "leads must be a pair of numbers"),
    (lambda: q.temp_to_ohms("PT100", 0, wires=2, leads=(0.5, "1")), TypeError, "leads' R2 must be a number"),
    (lambda: q.temp_to_ohms("PT100", 0, wires=5), ValueError, "2, 3 or 4 wires, not 5"),
    (lambda: q.temp_to_ohms("PT100", 0, wires=10**30, lead=1), ValueError, "not 1000000000000000000000000000000"),
    (lambda: q.temp_to_ohms("ni-din", 0, r0=float("nan")), ValueError, "r0 must be a finite number, not nan"),
    (lambda: q.ohms_to_temp("PT100", 100, wires=2, lead=float("inf")), ValueError, "lead must be a finite number"),
    (lambda: q.sensitivity("ni-din", 0, emf_unit="mV"), TypeError, "emf_unit only for a thermocouple"),
    (lambda: q.tolerance("cu10", [20.0, 500.0], errors="raise"), ValueError, "index 1: 500 °C lies above cu10's"),
])
def test_keywords_of_the_wrong_kind(call, error, words):
    # Read at the door, as values are: no bool as a number, no silent 0 wires.
    with pytest.raises(error, match=words.replace("(", r"\(")):
        call()


def test_keywords_take_numpy_scalars():
    got = q.temp_to_ohms("ni-din", np.array([0.0, 100.0]), r0=np.float32(1000), wires=np.int64(2),
                         lead=np.float64(0.5))
    assert got.tolist() == pytest.approx([1001.0, 1618.785], abs=5e-4)
