"""Arrays of every shape, layout and number type, and conversions in two
threads at once."""
import sys
import threading

import numpy as np
import pytest

import quelvarin

CONVERSIONS = {
    "temp_to_emf": (lambda x: quelvarin.temp_to_emf("K", x), np.linspace(-250, 1350, 12)),
    "emf_to_temp exact": (lambda x: quelvarin.emf_to_temp("N", x), np.linspace(-4000, 47000, 12)),
    "emf_to_temp table": (lambda x: quelvarin.emf_to_temp("S", x, method="table"), np.linspace(-200, 18000, 12)),
    "temp_to_ohms": (lambda x: quelvarin.temp_to_ohms("PT1000", x), np.linspace(-200, 850, 12)),
    "ohms_to_temp exact": (lambda x: quelvarin.ohms_to_temp("PT100", x), np.linspace(20, 390, 12)),
    "ohms_to_temp table": (lambda x: quelvarin.ohms_to_temp("PT200", x, method="table"), np.linspace(40, 780, 12)),
    "sensitivity": (lambda x: quelvarin.sensitivity("E", x), np.linspace(-270, 1000, 12)),
    "tolerance": (lambda x: quelvarin.tolerance("PT100", x)["Class B"], np.linspace(-200, 850, 12)),
}


@pytest.fixture(params=list(CONVERSIONS))
def conversion(request):
    convert, values = CONVERSIONS[request.param]
    return convert, values, convert(values)


def assert_same(a, b):
    np.testing.assert_array_equal(np.asarray(a), np.asarray(b))


def test_numbers_give_floats_and_numpy_scalars_numpy_float64(conversion):
    convert, values, expected = conversion
    got = convert(float(values[3]))
    assert type(got) is float and got == expected[3]
    whole = int(values[3])
    assert type(convert(whole)) is float and convert(whole) == convert(float(whole))
    # A numpy scalar or 0-d array gives numpy's float64, as numpy's functions do.
    for number in (np.float64(values[3]), np.float32(values[3]), np.array(values[3]), np.int32(whole)):
        got = convert(number)
        assert type(got) is np.float64 and got == convert(float(number))


def test_arrays_keep_their_shape(conversion):
    convert, values, expected = conversion
    assert isinstance(expected, np.ndarray) and expected.dtype == np.float64 and expected.shape == (12,)
    for shape in [(3, 4), (2, 3, 2), (12, 1)]:
        got = convert(values.reshape(shape))
        assert got.shape == shape and got.dtype == np.float64
        assert_same(got.ravel(), expected)
    assert_same(convert(list(values)), expected)
    assert_same(convert(tuple(values)), expected)
    for empty in (np.array([]), np.zeros((0, 3))):
        got = convert(empty)
        assert got.shape == empty.shape and got.dtype == np.float64


def test_views_that_are_not_contiguous(conversion):
    convert, values, expected = conversion
    wide = np.zeros(36)
    wide[::3] = values
    assert_same(convert(wide[::3]), expected)
    assert_same(convert(values[::-1]), expected[::-1])
    grid = values.reshape(3, 4)
    assert_same(convert(grid.T), expected.reshape(3, 4).T)
    fortran = convert(np.asfortranarray(grid))
    assert_same(fortran, expected.reshape(3, 4))
    assert fortran.flags.f_contiguous and not fortran.flags.c_contiguous  # the layout kept, as numpy keeps it
    before = values.copy()
    convert(values)
    assert_same(values, before)  # the input is left as it was


@pytest.mark.parametrize("dtype", [np.float32, np.float16, np.int8, np.int16, np.int32, np.int64, np.uint16,
                                   np.uint64, np.longdouble])
def test_every_number_type(conversion, dtype):
    convert, values, _ = conversion
    typed = values.astype(dtype)
    assert_same(convert(typed), convert(typed.astype(np.float64)))


def test_two_threads_convert_at_once():
    """The conversion releases the interpreter lock: another thread runs
    Python while it converts. With a switch interval of 1000 s the lock
    passes between threads only where a thread lets it go."""
    t = np.random.default_rng(3).uniform(-270, 1372, 4_000_000)
    expected = quelvarin.temp_to_emf("K", t[:1000])
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        for _ in range(5):  # a heavily loaded machine may let the worker finish first
            started = threading.Event()
            finished = threading.Event()
            results = {}

            def work():
                started.set()
                results["worker"] = quelvarin.temp_to_emf("K", t)
                finished.set()

            worker = threading.Thread(target=work)
            worker.start()
            started.wait()
            # Running here at all before the worker's conversion returned
            # means it let the lock go.
            overlapped = not finished.is_set()
            here = quelvarin.temp_to_emf("K", t[:1000])
            worker.join()
            assert_same(here, expected)
            assert_same(results["worker"][:1000], expected)
            if overlapped:
                return
        pytest.fail("the main thread never ran while the worker converted")
    finally:
        sys.setswitchinterval(interval)
