"""numpy's and pandas' conventions, one rule for refusals, profiles that
pickle and are found in any case, and help and typing without leftovers."""
import copy
import importlib.metadata
import inspect
import math
import os
import pickle
import pydoc

import numpy as np
import pytest

import quelvarin

q = quelvarin
SENSORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "data", "sensors.toml")


@pytest.fixture(scope="module")
def profiles():
    return quelvarin.load_profiles(SENSORS)


def test_an_array_of_junctions_broadcasts_against_the_values():
    t = np.array([[100.0, 200.0, 300.0]])
    junctions = np.array([[0.0], [21.5], [30.0]])
    got = q.temp_to_emf("K", t, ref_junction=junctions, emf_unit="mV")
    assert got.shape == (3, 3)
    for i, j in enumerate(junctions[:, 0]):
        np.testing.assert_array_equal(got[i], q.temp_to_emf("K", t[0], ref_junction=float(j), emf_unit="mV"))
    back = q.emf_to_temp("K", got, ref_junction=junctions, emf_unit="mV")
    np.testing.assert_allclose(back, np.broadcast_to(t, (3, 3)), atol=1e-9)
    table = q.emf_to_temp("K", got[1], method="table", ref_junction=[21.5, 21.5, 21.5], emf_unit="mV")
    np.testing.assert_array_equal(table, q.emf_to_temp("K", got[1], method="table", ref_junction=21.5, emf_unit="mV"))
    # One junction per sample, a scalar reading against them all.
    np.testing.assert_array_equal(q.temp_to_emf("K", 100.0, ref_junction=[0.0, 25.0]),
                                  [q.temp_to_emf("K", 100.0), q.temp_to_emf("K", 100.0, ref_junction=25.0)])
    with pytest.raises(ValueError, match=r"^index 1: the reference junction 1500 °C lies outside"):
        q.temp_to_emf("K", [1.0, 2.0], ref_junction=[20.0, 1500.0])
    with pytest.raises(ValueError, match="shape"):
        q.temp_to_emf("K", [1.0, 2.0], ref_junction=[20.0, 21.0, 22.0])


def test_out_is_written_and_given_back():
    t = np.linspace(0, 500, 7)
    expected = q.temp_to_emf("K", t)
    out = np.empty(7)
    assert q.temp_to_emf("K", t, out=out) is out
    np.testing.assert_array_equal(out, expected)
    strided = np.zeros(14)[::2]  # not contiguous: written all the same
    q.temp_to_emf("K", t, out=strided)
    np.testing.assert_array_equal(strided, expected)
    inplace = t.copy()
    q.temp_to_emf("K", inplace, out=inplace)  # the input itself
    np.testing.assert_array_equal(inplace, expected)
    with pytest.raises(ValueError, match=r"^index 1: "):
        q.temp_to_emf("K", [0.0, 5000.0], out=np.empty(2), errors="raise")
    for bad, error in [(np.empty(6), ValueError), (np.empty(7, dtype=np.float32), TypeError), ([0.0] * 7, TypeError)]:
        with pytest.raises(error):
            q.temp_to_emf("K", t, out=bad)
    readonly = np.empty(7)
    readonly.flags.writeable = False
    with pytest.raises(ValueError, match="read-only"):
        q.temp_to_emf("K", t, out=readonly)


def test_fortran_order_is_kept_and_errors_name_the_index():
    grid = np.asfortranarray(np.array([[0.0, 100.0, 200.0], [300.0, 5000.0, 400.0]]))
    got = q.temp_to_emf("K", grid)
    assert got.flags.f_contiguous and not got.flags.c_contiguous
    with pytest.raises(ValueError, match=r"^index \(1, 1\): 5000 °C"):
        q.temp_to_emf("K", grid, errors="raise")


@pytest.fixture
def pd():
    return pytest.importorskip("pandas", reason="pandas is missing (Debian: python3-pandas): its case is skipped")


def test_a_series_gives_a_series_with_its_index_and_name(pd):
    s = pd.Series([100.0, 200.0, 300.0], index=["a", "b", "c"], name="oven")
    got = q.temp_to_emf("K", s)
    assert isinstance(got, pd.Series) and list(got.index) == ["a", "b", "c"] and got.name == "oven"
    np.testing.assert_array_equal(got.to_numpy(), q.temp_to_emf("K", s.to_numpy()))
    back = q.emf_to_temp("K", got, ref_junction=pd.Series([0.0, 0.0, 0.0]).to_numpy())
    assert isinstance(back, pd.Series)
    tol = q.tolerance("K", s)
    assert isinstance(tol["Class 1"], pd.Series) and tol["Class 1"].name == "oven"


@pytest.mark.parametrize("dtype", ["Float64", "Int64"])
def test_nullable_dtypes_give_nan_for_missing_values(pd, dtype):
    s = pd.Series([100, None, 300], dtype=dtype)
    got = q.temp_to_emf("K", s, errors="raise")
    assert isinstance(got, pd.Series) and got.dtype == np.float64
    assert math.isnan(got[1]) and got[2] == q.temp_to_emf("K", 300.0)


def test_profiles_pickle_and_copy(profiles):
    for profile in profiles.values():
        lo, hi = profile.range
        t = np.linspace(lo, hi, 9)
        for again in (pickle.loads(pickle.dumps(profile)), copy.deepcopy(profile), copy.copy(profile)):
            assert (again.name, again.kind, again.range, again.certificate) == (
                profile.name, profile.kind, profile.range, profile.certificate)
            np.testing.assert_array_equal(again.from_temperature(t), profile.from_temperature(t))
    whole = pickle.loads(pickle.dumps(profiles))
    assert list(whole) == list(profiles) and "prt-4411" in whole
    with pytest.raises(TypeError):
        quelvarin.Profile()


def test_names_are_found_in_any_case(profiles):
    assert profiles["prt-4411"] is profiles["PRT-4411"] and profiles["K FURNACE"] is profiles["K furnace"]
    assert "sprt 5187" in profiles and profiles.get("ntc BETA") is profiles["NTC beta"]
    assert "nothing" not in profiles and profiles.get("nothing") is None
    with pytest.raises(KeyError):
        profiles["nothing"]


def test_names_are_found_as_the_file_compares_them(tmp_path):
    # Full case folding and NFC, not ASCII alone: the file refuses these
    # names as duplicates of each other, so the dict must find them as one.
    path = tmp_path / "unicode.toml"
    path.write_text('[[sensor]]\nname = "Ofen-\u00c4"\nkind = "beta"\nr0 = 10000\nt0 = 25\nbeta = 3950\n'
                    '[[sensor]]\nname = "Caf\u00e9 STRASSE"\nkind = "beta"\nr0 = 10000\nt0 = 25\nbeta = 3950\n',
                    encoding="utf-8")
    found = quelvarin.load_profiles(path)
    assert found["ofen-\u00e4"] is found["Ofen-\u00c4"] and "OFEN-\u00c4" in found
    assert found["cafe\u0301 stra\u00dfe"] is found["Caf\u00e9 STRASSE"]
    assert "ofen-a" not in found


def test_sensitivity_takes_a_profile(profiles):
    prt = profiles["PRT-4411"]
    t = np.array([0.0, 100.0])
    h = 1e-3
    numeric = (prt.from_temperature(t + h) - prt.from_temperature(t - h)) / (2 * h)
    np.testing.assert_allclose(q.sensitivity(prt, t), numeric, rtol=1e-6)
    k = profiles["K furnace"]
    assert q.sensitivity(k, 100.0, emf_unit="mV") == pytest.approx(q.sensitivity(k, 100.0) / 1000)


def test_its90_profiles_convert_w_both_ways(cli, profiles):
    sprt = profiles["SPRT 5187"]
    t = [-50.0, 0.01, 231.928, 419.527]
    w = sprt.from_temperature(t, quantity="ratio")
    np.testing.assert_allclose(w, sprt.from_temperature(t) / sprt.from_temperature(0.01), rtol=1e-6)
    np.testing.assert_allclose(sprt.to_temperature(w, quantity="ratio"), t, atol=1e-8)
    shown = cli("convert", "--sensors", SENSORS, "temp-to-w", "SPRT 5187", *t)
    for figure, line in zip(w, shown):
        decimals = len(line.split(".")[1])
        assert round(figure, decimals) == pytest.approx(float(line), abs=0.5 * 10 ** -decimals)
    with pytest.raises(ValueError, match="gives resistance, not ratio"):
        profiles["PRT-4411"].from_temperature(0.0, quantity="ratio")


REFUSALS = [
    (lambda: q.temp_to_emf("K", True), TypeError, "t must be a number or an array of numbers, not bool"),
    (lambda: q.temp_to_emf("K", np.True_), TypeError, "not numpy.bool_"),
    (lambda: q.temp_to_emf("K", [True, 2.0]), TypeError, "a list holding booleans"),
    (lambda: q.temp_to_emf("K", [[1.0], (2.0, False)]), TypeError, "holding booleans"),
    (lambda: q.temp_to_emf("K", np.array([True])), TypeError, "an array of dtype bool"),
    (lambda: q.temp_to_emf("K", 1.0, ref_junction=True), TypeError, "ref_junction must be a number"),
    (lambda: q.temp_to_emf("K", 1.0, ref_junction=[True, 2.0]), TypeError, "ref_junction must be"),
    (lambda: q.temp_to_emf("K", "12"), TypeError, "not str"),
    (lambda: q.temp_to_emf("K", np.str_("12")), TypeError, "not numpy.str_"),
    (lambda: q.tolerance("D", 5000.0, errors="raise"), ValueError, "5000 °C lies above type D's range"),
    (lambda: q.tolerance("L", [0.0, -500.0], errors="raise"), ValueError, "index 1: -500 °C lies below"),
    (lambda: q.temp_to_emf("K", 1.0, unti="F"), TypeError, "unexpected keyword argument 'unti'"),
    (lambda: q.temp_to_ohms("PT100", 1.0, ref_junction=20.0), TypeError, "unexpected keyword argument 'ref_junction'"),
    (lambda: q.sensitivity("PT100", 1.0, emf_unit="mV"), TypeError, "emf_unit only for a thermocouple"),
]


@pytest.mark.parametrize("call,error,words", REFUSALS)
def test_refusals_follow_one_rule(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
    assert q.tolerance("D", 500.0, errors="raise") == {}  # no classes, inside the range: nothing to refuse


@pytest.mark.parametrize("option", [{"ref_junction": 20.0}, {"emf_unit": "mV"}, {"ref_junction": [20.0]}])
def test_a_resistance_profile_refuses_emf_options(profiles, option):
    prt = profiles["PRT-4411"]
    for convert in (prt.to_temperature, prt.from_temperature):
        with pytest.raises(TypeError, match="only for a thermocouple; PRT-4411 gives ohms"):
            convert(100.0, **option)
    profiles["K furnace"].from_temperature(100.0, **option)  # a thermocouple's own


def test_units_in_any_case():
    assert q.temp_to_emf("K", 212.0, unit="f") == q.temp_to_emf("K", 212.0, unit="F")
    assert q.temp_to_emf("K", 100.0, unit="c") == q.temp_to_emf("K", 100.0)
    micro = q.temp_to_emf("K", 100.0)
    for spelling in ("µV", "μV", "uv", "UV", "µv"):  # the micro sign and the Greek mu
        assert q.temp_to_emf("K", 100.0, emf_unit=spelling) == micro
    assert q.emf_to_temp("K", 4.096, emf_unit="MV") == q.emf_to_temp("K", 4.096, emf_unit="mV")


def test_signatures_help_and_typing():
    sig = inspect.signature(q.emf_to_temp)
    assert list(sig.parameters) == ["sensor", "e", "method", "unit", "emf_unit", "ref_junction", "errors", "out"]
    assert sig.parameters["method"].default == "exact"
    assert list(inspect.signature(q.load_profiles).parameters) == ["path"]
    text = pydoc.render_doc(q, renderer=pydoc.plaintext)
    for leftover in ("PyCapsule", "pybind11", "_quelvarin.Curve", "self: "):
        assert leftover not in text
    assert "Initialize self" not in pydoc.render_doc(q.Profile, renderer=pydoc.plaintext)  # it cannot be made
    package = os.path.dirname(q.__file__)
    assert os.path.isfile(os.path.join(package, "py.typed")) and os.path.isfile(os.path.join(package, "__init__.pyi"))
    assert importlib.metadata.version("quelvarin") == q.__version__


def test_the_stub_and_the_signatures_agree():
    # The stub is written by hand: a keyword added to a wrapper and not to
    # __init__.pyi (or the reverse) would mislead every type checker.
    import ast

    with open(os.path.join(os.path.dirname(q.__file__), "__init__.pyi"), encoding="utf-8") as f:
        stub = ast.parse(f.read())
    stubbed = {}
    for node in stub.body:
        if isinstance(node, ast.FunctionDef):
            a = node.args
            stubbed.setdefault(node.name, []).append([p.arg for p in a.posonlyargs + a.args + a.kwonlyargs])
        elif isinstance(node, ast.ClassDef) and node.name == "Profile":
            for item in node.body:
                if isinstance(item, ast.FunctionDef):
                    a = item.args
                    stubbed.setdefault("Profile." + item.name, []).append(
                        [p.arg for p in a.args[1:] + a.kwonlyargs] if a.args else [])
    for name in q.__all__:
        obj = getattr(q, name)
        if inspect.isfunction(obj):
            assert name in stubbed, name
            for params in stubbed[name]:  # each overload
                assert params == list(inspect.signature(obj).parameters), name
    for name in ("to_temperature", "from_temperature"):
        assert stubbed["Profile." + name] == [list(inspect.signature(getattr(q.Profile, name)).parameters)[1:]]
    properties = {n for n, v in vars(q.Profile).items() if isinstance(v, property)}
    assert properties == {n.split(".", 1)[1] for n in stubbed if n.startswith("Profile.")} - {
        "to_temperature", "from_temperature"}
