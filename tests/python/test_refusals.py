"""Every refusal: what raises, what gives NaN, and what the messages name."""
import doctest
import math
import pydoc

import numpy as np
import pytest

import quelvarin

q = quelvarin

REFUSED_ARGUMENTS = [
    (lambda: q.temp_to_emf("Q", 0), ["unknown sensor 'Q'", "K T J N E R S B C D A L PT100 PT200 PT500 PT1000"]),
    (lambda: q.temp_to_emf("PT100", 0), ["temp_to_emf converts thermocouples, not PT100", "K T J N E R S B C D A L"]),
    (lambda: q.emf_to_temp("PT-200", 0), ["emf_to_temp converts thermocouples, not PT200"]),
    (lambda: q.temp_to_ohms("K", 0), ["temp_to_ohms converts platinum sensors, not K", "PT100 PT200 PT500 PT1000"]),
    (lambda: q.ohms_to_temp("J", 100), ["ohms_to_temp converts platinum sensors, not J"]),
    (lambda: q.temp_to_emf("K", 0, unit="R"), ["unknown unit 'R'", "C F K"]),
    (lambda: q.temp_to_emf("K", 0, unit="Q"), ["unknown unit 'Q'"]),
    (lambda: q.emf_to_temp("K", 0, emf_unit="V"), ["unknown emf_unit 'V'", "uV mV"]),
    (lambda: q.sensitivity("K", 0, emf_unit="nV"), ["unknown emf_unit 'nV'"]),
    (lambda: q.emf_to_temp("K", 0, method="poly"), ["unknown method 'poly'", "exact table"]),
    (lambda: q.ohms_to_temp("PT100", 100, method=""), ["unknown method ''"]),
    (lambda: q.tolerance("K", 0, errors="ignore"), ["unknown errors 'ignore'", "nan raise"]),
    (lambda: q.temp_to_emf("K", 0, ref_junction=1400), ["reference junction 1400 °C", "type K's range, -270 to 1372"]),
    (lambda: q.emf_to_temp("B", 0, ref_junction=-10, unit="C"), ["reference junction -10 °C", "type B's range"]),
    (lambda: q.emf_to_temp("K", 0, ref_junction=math.nan), ["reference junction nan"]),
    (lambda: q.tolerance("XYZ", 0), ["unknown sensor 'XYZ'"]),
]


@pytest.mark.parametrize("call,words", REFUSED_ARGUMENTS)
def test_unknown_choices_raise_value_error_naming_them(call, words):
    with pytest.raises(ValueError) as raised:
        call()
    for w in words:
        assert w in str(raised.value)


@pytest.mark.parametrize("value", ["12", b"12", ["1", "2"], None, True, np.array([True]), 1 + 2j, [1, None],
                                   [[1, 2], [3]], object(), np.array(["a"]), {1: 2}])
def test_what_is_not_a_number_raises_type_error(value):
    for call in (lambda x: q.temp_to_emf("K", x), lambda x: q.ohms_to_temp("PT100", x),
                 lambda x: q.tolerance("K", x)):
        with pytest.raises(TypeError):
            call(value)


OUTSIDE = [
    (lambda x, e: q.temp_to_emf("K", x, errors=e), [0, 1500, -300], 1, ["1500 °C lies above type K's range, -270 to 1372 °C"]),
    (lambda x, e: q.temp_to_emf("K", x, unit="F", errors=e), [32, -500], 1, ["-500 °F lies below", "-454 to 2501.6 °F"]),
    (lambda x, e: q.emf_to_temp("K", x, errors=e), [1000, 2000, 60000], 2, ["60000 µV lies above type K's range, -6457.74 to 54886.36 µV"]),
    (lambda x, e: q.emf_to_temp("K", x, emf_unit="mV", errors=e), [-7.5], 0, ["-7.5 mV lies below", "-6.45774 to 54.88636 mV"]),
    (lambda x, e: q.emf_to_temp("K", x, method="table", errors=e), [-7000], 0, ["-7000 µV lies below type K's range, -6458 to 54886 µV"]),
    (lambda x, e: q.emf_to_temp("D", x, errors=e), [100, 13817], 1, ["13817 µV falls between two parts of type D's curve that do not meet"]),
    (lambda x, e: q.emf_to_temp("D", x, method="table", errors=e), [13817], 0,
     ["13817 µV falls between type D's two sets", "13815 to 13822 µV"]),
    (lambda x, e: q.emf_to_temp("B", x, errors=e), [500, -1.5], 1, ["-1.5 µV lies where type B has two temperatures for each value"]),
    (lambda x, e: q.temp_to_ohms("PT500", x, errors=e), [900], 0, ["900 °C lies above PT-500's range, -200 to 850 °C"]),
    (lambda x, e: q.ohms_to_temp("PT100", x, errors=e), [100, 10], 1, ["10 Ω lies below PT-100's range"]),
    (lambda x, e: q.ohms_to_temp("PT100", x, method="table", errors=e), [400], 0, ["400 Ω lies above PT-100's range"]),
    (lambda x, e: q.sensitivity("T", x, errors=e), [401], 0, ["401 °C lies above type T's range"]),
    (lambda x, e: q.tolerance("PT100", x, errors=e), [0, 1000], 1, ["1000 °C lies above PT-100's range"]),
    (lambda x, e: q.temp_to_emf("K", x, errors=e), [math.inf], 0, ["inf °C lies above"]),
]


@pytest.mark.parametrize("convert,values,first,words", OUTSIDE)
def test_values_outside_give_nan_or_raise_naming_the_first(convert, values, first, words):
    result = convert(np.array(values, dtype=float), "nan")
    if isinstance(result, dict):
        result = next(iter(result.values()))
    assert np.isnan(result[first]) and not np.isnan(result[:first]).any()
    with pytest.raises(ValueError) as raised:
        convert(np.array(values, dtype=float), "raise")
    message = str(raised.value)
    assert message.startswith(f"index {first}: ")
    for w in words:
        assert w in message
    # A single number is named without an index; a grid with its own.
    with pytest.raises(ValueError, match=r"^\S+ (°C|°F|µV|mV|Ω) "):
        convert(float(values[first]), "raise")
    grid = np.full((2, 3), np.nan)
    grid[1, 2] = values[first]
    with pytest.raises(ValueError, match=r"^index \(1, 2\): "):
        convert(grid, "raise")


def test_nan_in_gives_nan_out_even_when_raising():
    x = np.array([np.nan, 25.0, np.nan])
    for convert in (q.temp_to_emf, q.emf_to_temp, q.sensitivity):
        out = convert("K", x, errors="raise")
        assert np.isnan(out[0]) and np.isnan(out[2]) and not np.isnan(out[1])
    assert math.isnan(q.ohms_to_temp("PT100", math.nan, errors="raise"))
    assert math.isnan(q.emf_to_temp("K", math.nan, method="table", errors="raise"))
    assert math.isnan(q.tolerance("K", math.nan, errors="raise")["Class 1"])


def test_every_function_is_documented():
    assert doctest.testmod(quelvarin).failed == 0  # the examples in help(quelvarin) hold
    text = pydoc.render_doc(quelvarin, renderer=pydoc.plaintext)
    assert "Bad input" in text
    for name in quelvarin.__all__:
        doc = getattr(quelvarin, name).__doc__
        assert doc and len(doc) > 100, name
        assert name in text
    assert quelvarin.sensors() == ["K", "T", "J", "N", "E", "R", "S", "B", "C", "D", "A", "L",
                                   "PT100", "PT200", "PT500", "PT1000"]
