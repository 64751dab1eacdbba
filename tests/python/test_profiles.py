"""Calibrated sensors from a sensors file: the command line's figures
before their rounding, both ways, and every refusal."""
import math
import os
import re
import pickle
import warnings

import numpy as np
import pytest

import quelvarin
from test_figures import assert_as_cli_shows

SENSORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "data", "sensors.toml")


@pytest.fixture(scope="module")
def profiles():
    return quelvarin.load_profiles(SENSORS)


def test_the_file_gives_each_profile_by_name(profiles):
    assert list(profiles) == ["PRT-4411", "Pt1000 oven", "SPRT 5187", "K furnace", "NTC 10k", "NTC beta"]
    prt = profiles["PRT-4411"]
    assert (prt.name, prt.kind, prt.range, prt.quantity) == ("PRT-4411", "cvd", (-80.0, 300.0), "resistance")
    assert prt.certificate.startswith("Cal lab 17")
    assert profiles["K furnace"].quantity == "emf"
    assert [p.kind for p in profiles.values()] == ["cvd", "cvd", "its90", "thermocouple", "steinhart-hart", "beta"]


# (profile, temperatures across its range and one past each end, options)
CASES = [
    ("PRT-4411", [-81, -80, -12.5, 0, 0.01, 99.99, 300, 301], {}),
    ("Pt1000 oven", [-200, -100.25, 0, 420.5, 850], {"unit": "F"}),
    ("SPRT 5187", [-189.3442, -50, 0.01, 231.928, 660.323, 661], {}),
    ("K furnace", [-270, -100, 0, 25, 500.5, 1372], {}),
    ("K furnace", [-100, 25, 500.5], {"emf_unit": "mV", "ref_junction": 23.5}),
    ("NTC 10k", [-56, -55, 0, 25, 149.9, 150], {}),
    ("NTC beta", [-40, 25, 100], {"unit": "K"}),
]


def cli_options(options):
    args = []
    for key, flag in (("unit", "--unit"), ("emf_unit", "--emf-unit"), ("ref_junction", "--ref-junction")):
        if key in options:
            args += [flag, options[key]]
    return args


@pytest.mark.parametrize("name,celsius,options", CASES)
def test_profile_figures_are_the_command_lines(cli, profiles, name, celsius, options):
    p = profiles[name]
    unit = options.get("unit", "C")
    t = [{"C": c, "F": c * 1.8 + 32, "K": c + 273.15}[unit] for c in celsius]
    forward_mode, inverse_mode = ("temp-to-mv", "mv-to-temp") if p.quantity == "emf" else ("temp-to-ohms",
                                                                                          "ohms-to-temp")
    base = ["convert", "--sensors", SENSORS, *cli_options(options)]
    values = p.from_temperature(t, **options)
    assert_as_cli_shows(values, cli(*base, forward_mode, name, *t))
    # Back from the command line's own figures, the entries it takes.
    shown = [v for v in cli(*base, forward_mode, name, *t) if v != "Error"]
    assert_as_cli_shows(p.to_temperature([float(v) for v in shown], **options), cli(*base, inverse_mode, name, *shown))
    # The exact inverse undoes the curve.
    inside = ~np.isnan(values)
    np.testing.assert_allclose(p.to_temperature(values[inside], **options), np.array(t)[inside], rtol=0, atol=1e-8)


def test_profile_refusals(profiles):
    prt = profiles["PRT-4411"]
    assert math.isnan(prt.to_temperature(50.0)) and math.isnan(prt.from_temperature(301.0))
    with pytest.raises(ValueError, match=r"^index 1: 50 Ω lies below PRT-4411's range, 68\.3335 to 212\.045 Ω$"):
        prt.to_temperature([100.0, 50.0], errors="raise")
    with pytest.raises(ValueError, match=r"^index \(0, 1\): 301 °C lies above PRT-4411's range, -80 to 300 °C$"):
        prt.from_temperature([[0.0, 301.0]], errors="raise")
    with pytest.raises(ValueError, match="unknown unit 'X'"):
        prt.to_temperature(100.0, unit="X")
    with pytest.raises(ValueError, match="reference junction 1500 °C lies outside K furnace's range"):
        profiles["K furnace"].from_temperature(100.0, ref_junction=1500)
    with pytest.raises(TypeError):
        prt.to_temperature("100")
    assert math.isnan(prt.to_temperature(math.nan, errors="raise"))


def test_the_default_file_and_files_with_problems(tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_CONFIG_HOME", str(tmp_path))
    assert quelvarin.load_profiles() == {}  # no file yet: no profiles
    folder = tmp_path / "quelvarin"
    folder.mkdir()
    (folder / "sensors.toml").write_text('[[sensor]]\nname = "P1"\nkind = "cvd"\nr0 = 100.0\n'
                                         'A = 3.9083e-3\nB = -5.775e-7\nC = -4.183e-12\n')
    loaded = quelvarin.load_profiles()
    assert list(loaded) == ["P1"]
    assert loaded["P1"].from_temperature(100.0) == pytest.approx(138.5055)
    with pytest.raises(OSError, match="missing.toml"):
        quelvarin.load_profiles(str(tmp_path / "missing.toml"))
    bad = tmp_path / "bad.toml"
    bad.write_text('[[sensor]]\nname = "P2"\nkind = "cvd"\nr0 = -1.0\nA = 3.9e-3\nB = 0.0\nC = 0.0\n')
    with pytest.raises(ValueError, match=r"bad\.toml:4:\d+: r0 must be above 0"):
        quelvarin.load_profiles(str(bad))


def test_a_thermocouple_profiles_constant_term_cancels_at_every_junction(tmp_path):
    # E_cal(t) - E_cal(Tr), as the command line reads it: c0 = 5 uV cancels
    # with the junction at 0 degC, given or not.
    path = tmp_path / "sensors.toml"
    path.write_text('[[sensor]]\nname = "S cal"\nkind = "thermocouple"\ntype = "S"\ndeviation = [5.0, 0.002]\n')
    s = quelvarin.load_profiles(str(path))["S cal"]
    for junction in (None, 0.0):
        assert s.from_temperature(0.0, ref_junction=junction) == 0.0
        e100 = s.from_temperature(100.0, ref_junction=junction)
        assert e100 == pytest.approx(quelvarin.temp_to_emf("S", 100.0) + 0.2, abs=1e-9)
        assert s.to_temperature(e100, ref_junction=junction) == pytest.approx(100.0, abs=1e-9)
    # A junction elsewhere takes its own E_cal off, c0 included.
    e = s.from_temperature(100.0, ref_junction=25.0)
    assert e == pytest.approx(quelvarin.temp_to_emf("S", 100.0) - quelvarin.temp_to_emf("S", 25.0) + 0.15, abs=1e-9)


def test_a_step_between_two_subranges_is_stated_when_read(tmp_path):
    path = tmp_path / "sensors.toml"
    path.write_text(
        '[[sensor]]\nname = "tenEleven"\nkind = "its90"\nrtpw = 25.5\n'
        "[[sensor.subrange]]\nnumber = 10\na = -1.3e-4\n[[sensor.subrange]]\nnumber = 11\na = -1.2e-4\n"
    )
    with pytest.warns(UserWarning, match="tenEleven: sub-ranges 11 and 10 do not meet at 29.7646"):
        profiles = quelvarin.load_profiles(str(path))
    notes = profiles["tenEleven"].notes
    assert len(notes) == 1 and " mK; a W from " in notes[0]


HOSTILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "data", "hostile")


@pytest.mark.parametrize("name, place, message", [
    ("dotted_key.toml", ":2:1: ", "a key of more than 64 dotted parts"),
    ("table_header.toml", ":2:2: ", "a key of more than 64 dotted parts"),
    ("nested_arrays.toml", ":2:101: ", "arrays or tables nested more than 32 deep"),
])
def test_files_that_crashed_the_interpreter_are_refused(name, place, message):
    # The parser recursed once per key part: 50,000 parts overflowed the stack.
    with pytest.raises(ValueError, match=re.escape(name + place + message)):
        quelvarin.load_profiles(os.path.join(HOSTILE, name))


@pytest.mark.parametrize("names, problem", [
    (["Ofen-\u00C4", "ofen-a\u0308"], r":8:8: name \"ofen-a\u0308\" is already the name of the sensor on line 1"),
    (["bath\u009B"], r":2:8: name must not hold control characters \(U\+0080 to U\+009F\)"),
    (["K\u200B"], r":2:8: name must not hold invisible format characters"),
])
def test_names_compare_as_unicode_and_refuse_invisible_characters(tmp_path, names, problem):
    path = tmp_path / "names.toml"
    path.write_text("\n".join(f'[[sensor]]\nname = "{n}"\nkind = "beta"\nr0 = 1e4\nbeta = 3950.0\n' for n in names),
                    encoding="utf-8")
    with pytest.raises(ValueError, match=problem):
        quelvarin.load_profiles(str(path))


def test_notes_stay_with_a_profile_and_only_a_step_has_them(tmp_path):
    path = tmp_path / "sensors.toml"
    path.write_text(
        '[[sensor]]\nname = "tenEleven"\nkind = "its90"\nrtpw = 25.5\n'
        "[[sensor.subrange]]\nnumber = 10\na = -1.3e-4\n[[sensor.subrange]]\nnumber = 11\na = -1.2e-4\n"
    )
    with pytest.warns(UserWarning) as warned:
        stepped = quelvarin.load_profiles(str(path))["tenEleven"]
    assert warned[0].filename == __file__  # pointing at the caller's line
    assert pickle.loads(pickle.dumps(stepped)).notes == stepped.notes
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # a file without steps warns nothing
        plain = quelvarin.load_profiles(SENSORS)
    assert all(p.notes == [] for p in plain.values())
    with pytest.raises(ValueError, match="r0 applies to the curves"):
        quelvarin.sensitivity(stepped, 20.0, r0=100.0)


def test_a_curve_profile_is_its_curve_plus_the_deviation(cli, tmp_path):
    path = tmp_path / "sensors.toml"
    path.write_text('[[sensor]]\nname = "Ni bath"\nkind = "curve"\ncurve = "Ni-DIN"\nr0 = 1000\n'
                    "deviation = [0.5, 0.002]\n", encoding="utf-8")
    p = quelvarin.load_profiles(path)["Ni bath"]
    assert (p.kind, p.range, p.quantity) == ("curve", (-60.0, 250.0), "resistance")
    t = np.array([-60.0, -12.5, 0.0, 100.0, 250.0])
    values = p.from_temperature(t)
    np.testing.assert_allclose(values - quelvarin.temp_to_ohms("ni-din", t, r0=1000), 0.5 + 0.002 * t, rtol=0,
                               atol=1e-9)
    assert_as_cli_shows(values, cli("convert", "--sensors", path, "temp-to-ohms", "Ni bath", *t))
    np.testing.assert_allclose(p.to_temperature(values), t, rtol=0, atol=1e-8)
    assert math.isnan(p.from_temperature(251.0)) and math.isnan(p.to_temperature(1.0))
