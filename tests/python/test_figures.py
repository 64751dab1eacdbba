"""The module's figures: the published tables, the command line's figures
before their rounding, and exact inverses."""
import numpy as np
import pytest

import quelvarin

THERMOCOUPLES = ["K", "T", "J", "N", "E", "R", "S", "B", "C", "D", "A", "L"]
PLATINUM = ["PT100", "PT200", "PT500", "PT1000"]
RANGES = {"K": (-270, 1372), "T": (-270, 400), "J": (-210, 1200), "N": (-270, 1300), "E": (-270, 1000),
          "R": (-50, 1768.1), "S": (-50, 1768.1), "B": (0, 1820), "C": (0, 2315), "D": (0, 2315),
          "A": (0, 2500), "L": (-200, 900)}


# NIST ITS-90 thermocouple tables (Monograph 175), mV to three decimals.
NIST = [
    ("K", -200, -5.891), ("K", -100, -3.554), ("K", 100, 4.096), ("K", 500, 20.644), ("K", 1000, 41.276),
    ("K", 1372, 54.886), ("J", -210, -8.095), ("J", 100, 5.269), ("J", 760, 42.919), ("J", 1200, 69.553),
    ("T", -200, -5.603), ("T", 100, 4.279), ("T", 400, 20.872), ("E", -200, -8.825), ("E", 100, 6.319),
    ("E", 1000, 76.373), ("N", -200, -3.990), ("N", 100, 2.774), ("N", 1300, 47.513), ("R", 100, 0.647),
    ("R", 1000, 10.506), ("R", 1768, 21.101), ("S", 100, 0.646), ("S", 1000, 9.587), ("S", 1768, 18.693),
    ("B", 500, 1.242), ("B", 1000, 4.834), ("B", 1820, 13.820),
]


@pytest.mark.parametrize("sensor,celsius,millivolts", NIST)
def test_thermocouple_figures_agree_with_nist_tables(sensor, celsius, millivolts):
    assert round(quelvarin.temp_to_emf(sensor, celsius, emf_unit="mV"), 3) == millivolts
    # Back from the table's figure: within what its last decimal leaves open.
    if celsius in RANGES[sensor]:
        return  # the rounded figure of a range's end may lie just past it
    slope = quelvarin.sensitivity(sensor, celsius, emf_unit="mV")
    for method in ("exact", "table"):
        back = quelvarin.emf_to_temp(sensor, millivolts, emf_unit="mV", method=method)
        assert abs(back - celsius) <= 0.0005 / slope + (0.3 if method == "table" else 1e-9)


# IEC 60751 table of PT100, ohms to two decimals; the others are multiples.
IEC_60751 = [(-200, 18.52), (-100, 60.26), (0, 100.00), (100, 138.51), (500, 280.98), (850, 390.48)]


@pytest.mark.parametrize("celsius,ohms", IEC_60751)
@pytest.mark.parametrize("sensor,factor", [("PT100", 1), ("PT200", 2), ("PT500", 5), ("PT1000", 10)])
def test_platinum_figures_agree_with_iec_table(sensor, factor, celsius, ohms):
    assert quelvarin.temp_to_ohms(sensor, celsius) / factor == pytest.approx(ohms, abs=0.005)


def rounded_as_shown(x, text):
    """x rounded half to even, as the command line rounds, to the decimals `text` shows."""
    decimals = len(text.split(".")[1]) if "." in text else 0
    scale = 10.0 ** decimals
    return float(np.rint(x * scale)) / scale


def shown_ends(sensor, unit="C"):
    """A sensor's range ends as the command line shows them in `unit`."""
    to_unit = {"C": lambda t: t, "F": lambda t: t * 1.8 + 32.0, "K": lambda t: t + 273.15}[unit]
    ends = [*RANGES[sensor], *([783.0] if sensor == "D" else [])]  # D's sets do not meet at 783 °C
    return {round(to_unit(t), 2) for t in ends}


def assert_as_cli_shows(figures, lines, ends=()):
    """Each unrounded figure is what the command line showed, before its rounding.

    The command line reads an entry within half a unit of its last decimal
    past a range's end as that end; the module takes the value as given, so
    there it may give NaN where the command line shows the end."""
    assert len(figures) == len(lines)
    for figure, line in zip(figures, lines):
        if line == "Error":
            assert np.isnan(figure)
        elif np.isnan(figure) and any(abs(float(line) - end) <= 0.1 for end in ends):
            continue  # the end, or R's and S's table between their last two entries
        else:
            shown = float(line)
            if rounded_as_shown(figure, line) != shown:
                # The command line decides a decimal tie on the exact value,
                # which the unrounded double may miss by a unit in its last
                # place: then the figure lies a hair from the half between
                # the shown figure and its neighbour.
                decimals = len(line.split(".")[1]) if "." in line else 0
                assert abs(abs(figure - shown) * 10.0**decimals - 0.5) < 1e-6, (figure, line)


def spread(lo, hi):
    """Temperatures across a range, its ends, and one past each end."""
    inner = [lo + (hi - lo) * f for f in (0.013, 0.137, 0.25, 0.5, 0.618, 0.75, 0.9)]
    return [round(t, 2) for t in [lo, hi, lo - 1, hi + 1, *inner]]


@pytest.mark.parametrize("sensor", THERMOCOUPLES)
def test_temperature_to_emf_is_the_command_lines_figure(cli, sensor):
    t = spread(*RANGES[sensor])
    assert_as_cli_shows(quelvarin.temp_to_emf(sensor, t), cli("convert", "temp-to-mv", sensor, *t))
    assert_as_cli_shows(quelvarin.temp_to_emf(sensor, t, emf_unit="mV"),
                        cli("convert", "--emf-unit", "mV", "temp-to-mv", sensor, *t))
    junction = 25.5 if sensor not in "BCDA" else 30.0
    assert_as_cli_shows(quelvarin.temp_to_emf(sensor, t, ref_junction=junction),
                        cli("convert", "--ref-junction", junction, "temp-to-mv", sensor, *t))


def fitting(x):
    """x as text the command line's 7-character entry field holds: two decimals, or fewer."""
    return next(text for text in (f"{x:.2f}", f"{x:.1f}", f"{x:.0f}") if len(text) <= 7)


def entries(sensor, temperatures):
    """EMFs from temperatures, as entries, and two far outside."""
    e = quelvarin.temp_to_emf(sensor, temperatures)
    return [fitting(x) for x in e[~np.isnan(e)]] + ["99999", "-9999"]


@pytest.mark.parametrize("method", ["exact", "table"])
@pytest.mark.parametrize("sensor", THERMOCOUPLES)
def test_emf_to_temperature_is_the_command_lines_figure(cli, sensor, method):
    values = entries(sensor, spread(*RANGES[sensor]))
    if sensor == "D":
        values += ["13814.5", "13817", "13822"]  # at D1's end, between the sets, on D2
    x = [float(v) for v in values]
    base = ["convert", "--method", method]
    assert_as_cli_shows(quelvarin.emf_to_temp(sensor, x, method=method), cli(*base, "mv-to-temp", sensor, *values),
                        shown_ends(sensor))
    for unit in ("F", "K"):
        assert_as_cli_shows(quelvarin.emf_to_temp(sensor, x, method=method, unit=unit),
                            cli(*base, "--unit", unit, "mv-to-temp", sensor, *values), shown_ends(sensor, unit))
    junction = 21.5 if sensor not in "BCDA" else 40.0
    assert_as_cli_shows(quelvarin.emf_to_temp(sensor, x, method=method, ref_junction=junction),
                        cli(*base, "--ref-junction", junction, "mv-to-temp", sensor, *values), shown_ends(sensor))
    millivolts = [f"{v / 1000:.4f}" for v in x]
    assert_as_cli_shows(quelvarin.emf_to_temp(sensor, [float(v) for v in millivolts], method=method, emf_unit="mV"),
                        cli(*base, "--emf-unit", "mV", "mv-to-temp", sensor, *millivolts), shown_ends(sensor))


@pytest.mark.parametrize("sensor", PLATINUM)
def test_platinum_figures_are_the_command_lines(cli, sensor):
    t = spread(-200, 850)
    assert_as_cli_shows(quelvarin.temp_to_ohms(sensor, t), cli("convert", "temp-to-ohms", sensor, *t))
    ohms = [fitting(r) for r in quelvarin.temp_to_ohms(sensor, [-200, -150.3, -0.5, 0, 0.25, 99.9, 600.1, 850])]
    ohms += ["1", "5000"]
    r = [float(v) for v in ohms]
    for method in ("exact", "table"):
        for unit in ("C", "F"):
            assert_as_cli_shows(quelvarin.ohms_to_temp(sensor, r, method=method, unit=unit),
                                cli("convert", "--method", method, "--unit", unit, "ohms-to-temp", sensor, *ohms))


def test_tolerances_are_the_command_lines(cli):
    for sensor in ("K", "PT100", "C"):
        t = [-190.0, -40.0, 0.0, 333.3, 500.0, 1100.0]
        lines = cli("tolerance", sensor, *t)
        classes = quelvarin.tolerance(sensor, t)
        shown = {}
        for line in lines:
            value, name, figure = line.split("\t")
            shown[(float(value), name)] = figure
        assert {name for _, name in shown} == set(classes)
        for name, deviations in classes.items():
            for ti, d in zip(t, deviations):
                figure = shown[(ti, name)]
                assert np.isnan(d) if figure == "none" else f"{d:.2f}" == figure
    # In Fahrenheit the deviation is 1.8 times the one in Celsius.
    c = quelvarin.tolerance("K", 500.0)
    f = quelvarin.tolerance("K", 932.0, unit="F")
    assert f["Class 1"] == pytest.approx(1.8 * c["Class 1"])
    assert quelvarin.tolerance("D", 500.0) == {}


@pytest.mark.parametrize("sensor", THERMOCOUPLES + PLATINUM)
def test_exact_inverse_solves_to_a_billionth_of_a_degree(sensor):
    lo, hi = RANGES.get(sensor, (-200, 850))
    rng = np.random.default_rng(7)
    t = np.concatenate([np.linspace(lo, hi, 2001), rng.uniform(lo, hi, 20000)])
    thermocouple = sensor in THERMOCOUPLES
    forward = quelvarin.temp_to_emf if thermocouple else quelvarin.temp_to_ohms
    inverse = quelvarin.emf_to_temp if thermocouple else quelvarin.ohms_to_temp
    x = forward(sensor, t)
    if sensor == "B":
        keep = x > 0  # below, two temperatures share each EMF
        t, x = t[keep], x[keep]
    back = inverse(sensor, x)
    # Near -270 degC types T and E are flat and their terms large: the
    # double evaluation of E(t) in the written order is itself uncertain by
    # up to some 1e-7 uV there, which leaves t open by that over the slope.
    noise = 1.5e-7 if sensor in ("T", "E") else 0.0
    slope = np.abs(quelvarin.sensitivity(sensor, t))
    assert np.all(np.abs(back - t) <= 1e-9 + noise / slope)


def test_sensitivity_is_the_slope_in_the_units_asked_for():
    t = np.array([-100.0, 0.5, 250.0, 999.0])
    h = 1e-2
    numeric = (quelvarin.temp_to_emf("K", t + h) - quelvarin.temp_to_emf("K", t - h)) / (2 * h)
    np.testing.assert_allclose(quelvarin.sensitivity("K", t), numeric, rtol=1e-7)
    np.testing.assert_allclose(quelvarin.sensitivity("K", t * 1.8 + 32, unit="F", emf_unit="mV"),
                               numeric / 1000 / 1.8, rtol=1e-7)
    assert quelvarin.sensitivity("PT100", 0.0) == pytest.approx(0.39083)


@pytest.mark.parametrize("convert,end,kelvin", [
    (lambda t, u: quelvarin.temp_to_emf("E", t, unit=u), 1000.0, 1273.15),
    (lambda t, u: quelvarin.temp_to_ohms("PT100", t, unit=u), 850.0, 1123.15),
    (lambda t, u: quelvarin.sensitivity("L", t, unit=u), 900.0, 1173.15),
])
def test_a_range_end_in_another_unit_is_that_end(convert, end, kelvin):
    # 1273.15 K is 1000.0000000000001 degC once converted, past the end by
    # what the conversion leaves: the end all the same.
    assert convert(kelvin, "K") == convert(end, "C")


@pytest.mark.parametrize("sensor", ["PT100", *quelvarin.curves()])
@pytest.mark.parametrize("options,leads", [
    ((), {}),
    (("--r0", 500), {"r0": 500}),
    (("--wires", 2, "--lead", 0.4), {"wires": 2, "lead": 0.4}),
    (("--r0", 50, "--wires", 3, "--leads", "0.5,0.25"), {"r0": 50, "wires": 3, "leads": (0.5, 0.25)}),
])
def test_curves_and_leads_give_the_command_lines_figures(cli, sensor, options, leads):
    if sensor == "PT100" and "r0" in leads:
        return  # a built-in sensor has its own R0
    t = [-200, -180, -61, -60, -50, 0, 25.5, 100, 150, 151, 180, 250, 251, 300, 500, 850]
    r = quelvarin.temp_to_ohms(sensor, t, **leads)
    assert_as_cli_shows(r, cli("convert", *options, "temp-to-ohms", sensor, *t))
    ohms = [f"{x:.3f}" for x in r[~np.isnan(r)]] + ["0.5", "99999"]
    # The command line's default for a built-in sensor is the table; the rest solve exactly and take no --method.
    exact = ("--method", "exact") if sensor == "PT100" and not leads else ()
    assert_as_cli_shows(quelvarin.ohms_to_temp(sensor, [float(x) for x in ohms], **leads),
                        cli("convert", *exact, *options, "ohms-to-temp", sensor, *ohms))
