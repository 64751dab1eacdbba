"""quelvarin.calibrate: a calibration run's results table as numpy arrays,
the same figures as quelvarin-cli calibrate, and every refusal."""
import math
import os
import pathlib
import tomllib

import numpy as np
import pytest

import quelvarin

DATA = pathlib.Path(__file__).resolve().parent.parent / "data" / "calibration"
RUN = DATA / "example.toml"
SENSORS = DATA / "sensors.toml"
FLOATS = ["setpoint", "t_ref", "mean", "t_uut", "e", "U", "L"]
# The command line's columns, in its order.
COLUMNS = ["setpoint", "phase", "t_ref", "uut", "mean", "t_uut", "e", "U", "L", "verdict"]


def run_without_points(tmp_path):
    text = RUN.read_text(encoding="utf-8")
    path = tmp_path / "run.toml"
    path.write_text(text[: text.index("[[point]]")], encoding="utf-8")
    return path


def test_agrees_with_the_command_line_on_the_readme_example(cli):
    r = quelvarin.calibrate(RUN, sensors=SENSORS)
    lines = cli("calibrate", "--sensors", SENSORS, RUN)
    rows = [line.split("\t") for line in lines[1:] if not line.startswith("Overall")]
    assert len(rows) == 6 == len(r["uut"])
    for i, row in enumerate(rows):
        for column, text in zip(COLUMNS, row):
            if column in FLOATS:
                assert r[column][i] == float(text), (column, i)
            else:
                assert r[column][i] == text, (column, i)
    assert r["unit"] == "\u00b0C"
    assert all(r[c].dtype == np.float64 for c in FLOATS)
    assert r["verdict"].dtype.kind == "U" and r["reason"].dtype.kind == "U"
    assert list(r["verdict"]) == ["pass"] * 3 + ["conditional pass", "pass", "conditional fail"]
    assert list(r["reason"]) == [""] * 6


def test_every_path_form_and_the_unit():
    for run, sensors in [(str(RUN), str(SENSORS)), (os.fsencode(RUN), os.fsencode(SENSORS)), (RUN, SENSORS)]:
        r = quelvarin.calibrate(run, sensors=sensors)
        assert list(r["e"]) == [0.040, 0.121, 0.251, 0.133, -0.199, 0.565]
    f = quelvarin.calibrate(RUN, sensors=SENSORS, unit="F")
    assert f["unit"] == "\u00b0F"
    assert list(f["setpoint"]) == [32.0, 212.0, 392.0] * 2


def test_readings_from_a_csv_file_give_the_same_results(tmp_path):
    whole = quelvarin.calibrate(RUN, sensors=SENSORS)
    readings = tmp_path / "readings.csv"
    lines = ["setpoint,phase,reference,TT-101,TT-102"]
    points = tomllib.loads(RUN.read_text(encoding="utf-8"))["point"]
    for p in points:
        for ref, a, b in zip(p["reference"], p["TT-101"], p["TT-102"]):
            lines.append(f"{p['setpoint']},as-found,{ref!r},{a!r},{b!r}")
    readings.write_text("\n".join(lines) + "\n", encoding="utf-8")
    r = quelvarin.calibrate(run_without_points(tmp_path), readings, SENSORS)
    for column in COLUMNS:
        assert list(r[column]) == list(whole[column]), column


def test_a_cell_that_cannot_be_computed_is_nan_with_its_reason(tmp_path):
    text = RUN.read_text(encoding="utf-8").replace("TT-102 = [138.443", "TT-102 = [9999.443")
    path = tmp_path / "run.toml"
    path.write_text(text, encoding="utf-8")
    r = quelvarin.calibrate(path, sensors=SENSORS)
    bad = 4  # TT-102 at 100 degC
    assert r["verdict"][bad] == "Error"
    assert r["reason"][bad] != ""
    assert math.isnan(r["t_uut"][bad]) and math.isnan(r["e"][bad]) and math.isnan(r["U"][bad])
    assert r["t_ref"][bad] == 100.034  # the reference still gives its temperature
    assert r["verdict"][3] == "conditional pass" and r["e"][5] == 0.565  # the others are computed


def test_refusals(tmp_path):
    with pytest.raises(FileNotFoundError):
        quelvarin.calibrate(tmp_path / "missing.toml", sensors=SENSORS)
    with pytest.raises(IsADirectoryError):
        quelvarin.calibrate(tmp_path, sensors=SENSORS)
    with pytest.raises(FileNotFoundError):
        quelvarin.calibrate(RUN, tmp_path / "missing.csv", SENSORS)
    with pytest.raises(FileNotFoundError):
        quelvarin.calibrate(RUN, sensors=tmp_path / "missing.toml")
    with pytest.raises(ValueError, match="null byte"):
        quelvarin.calibrate("run\0.toml")
    with pytest.raises(TypeError):
        quelvarin.calibrate(RUN, sensors=SENSORS, unit=1)
    with pytest.raises(ValueError, match="unit"):
        quelvarin.calibrate(RUN, sensors=SENSORS, unit="R")
    bad = tmp_path / "bad.toml"
    bad.write_text(RUN.read_text(encoding="utf-8").replace("U = 0.02", "U = -0.02"), encoding="utf-8")
    with pytest.raises(ValueError, match=r"bad\.toml:\d+:\d+"):
        quelvarin.calibrate(bad, sensors=SENSORS)
    csv = tmp_path / "readings.csv"
    csv.write_text("setpoint,reference,TT-101,TT-102\n0,100.0021,abc,100.057\n", encoding="utf-8")
    with pytest.raises(ValueError, match=r"readings\.csv:2:\d+"):
        quelvarin.calibrate(RUN, csv, SENSORS)
    with pytest.raises(ValueError, match="no set point"):
        quelvarin.calibrate(run_without_points(tmp_path), sensors=SENSORS)


def test_the_default_sensors_file_is_read_when_the_run_names_a_profile(tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_CONFIG_HOME", str(tmp_path))
    with pytest.raises(ValueError, match="REF-1"):
        quelvarin.calibrate(RUN)
    (tmp_path / "quelvarin").mkdir()
    (tmp_path / "quelvarin" / "sensors.toml").write_bytes(SENSORS.read_bytes())
    assert list(quelvarin.calibrate(RUN)["verdict"])[-1] == "conditional fail"
