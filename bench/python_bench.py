"""The Python module against numpy evaluating the same equations the
straightforward way, side by side in one process (scripts/bench.sh).

Random temperatures from 0 to 500 degC, 10^6 and 10^7 of them, and the EMFs
and resistances they give. numpy evaluates type K's reference function as
1000*(polyval(t, c) + a0*exp(a1*(t - a2)**2)) (its coefficients in mV),
PT-100 as 100*(1 + A*t + B*t*t), and EMF to temperature as
polyval(e/1000, d) with NIST's 0 to 500 degC inverse coefficients; for
reference also the full-range forms (the piecewise inverse, the sets split
at 0 degC). Each figure is the median of nine runs, the module and numpy
taking turns. Last, the peak memory of a process converting 10^7
temperatures.

Usage: PYTHONPATH=build/python python3 bench/python_bench.py [runs] [--quick]
(--quick: 10^4 and 10^5 values, to check that it runs.)
"""
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from numpy.polynomial.polynomial import polyval

import quelvarin

# Type K, ITS-90 reference function (NIST Monograph 175), in uV.
K_BELOW = [0.0, 3.9450128025e1, 2.3622373598e-2, -3.2858906784e-4, -4.9904828777e-6, -6.7509059173e-8,
           -5.7410327428e-10, -3.1088872894e-12, -1.0451609365e-14, -1.9889266878e-17, -1.6322697486e-20]
K_ABOVE = [-1.7600413686e1, 3.8921204975e1, 1.8558770032e-2, -9.9457592874e-5, 3.1840945719e-7,
           -5.6072844889e-10, 5.6075059059e-13, -3.2020720003e-16, 9.7151147152e-20, -1.2104721275e-23]
K_A0, K_A1, K_A2 = 1.185976e2, -1.183432e-4, 1.269686e2

# NIST's inverse polynomials of type K, mV to degC, and where each applies.
K_INVERSE = [
    (0.0, [0.0, 2.5173462e1, -1.1662878, -1.0833638, -8.9773540e-1, -3.7342377e-1, -8.6632643e-2,
           -1.0450598e-2, -5.1920577e-4]),
    (20.644, [0.0, 2.508355e1, 7.860106e-2, -2.503131e-1, 8.315270e-2, -1.228034e-2, 9.804036e-4, -4.413030e-5,
              1.057734e-6, -1.052755e-8]),
    (np.inf, [-1.318058e2, 4.830222e1, -1.646031, 5.464731e-2, -9.650715e-4, 8.802193e-6, -3.110810e-8]),
]

# IEC 60751.
R0, A, B, C = 100.0, 3.9083e-3, -5.775e-7, -4.183e-12


def numpy_k_emf(t):
    e = np.empty_like(t)
    below = t <= 0
    e[below] = polyval(t[below], K_BELOW)
    above = ~below
    ta = t[above]
    e[above] = polyval(ta, K_ABOVE) + K_A0 * np.exp(K_A1 * (ta - K_A2) ** 2)
    return e


def numpy_k_inverse(e):
    mv = e / 1000.0
    t = np.empty_like(mv)
    lower = -np.inf
    for upper, d in K_INVERSE:
        part = (mv >= lower) & (mv < upper)
        t[part] = polyval(mv[part], d)
        lower = upper
    return t


# Type K above 0 degC in mV, for the straightforward form over 0 to 500 degC.
K_ABOVE_MV = [c / 1000.0 for c in K_ABOVE]
K_A0_MV = K_A0 / 1000.0
K_INVERSE_0_500 = K_INVERSE[1][1]


def numpy_k_emf_0_500(t):
    return 1000 * (polyval(t, K_ABOVE_MV) + K_A0_MV * np.exp(K_A1 * (t - K_A2) ** 2))


def numpy_k_inverse_0_500(e):
    return polyval(e / 1000, K_INVERSE_0_500)


def numpy_pt100_ohms_0_500(t):
    return 100 * (1 + A * t + B * t * t)


def numpy_pt100_ohms(t):
    r = R0 * (1.0 + A * t + B * t * t)
    below = t < 0
    tb = t[below]
    r[below] += R0 * C * (tb - 100.0) * tb ** 3
    return r


def numpy_pt100_root(r):
    return (-A + np.sqrt(A * A - 4.0 * B * (1.0 - r / R0))) / (2.0 * B)


def median_ms(pairs, runs):
    """Median milliseconds of each function of each pair, taking turns."""
    times = {name: [] for pair in pairs for name, _ in pair}
    for _ in range(runs):
        for pair in pairs:
            for name, f in pair:
                start = time.perf_counter()
                f()
                times[name].append((time.perf_counter() - start) * 1000.0)
    return {name: statistics.median(v) for name, v in times.items()}


def peak_memory(n, what):
    """Peak RSS (MiB) of a fresh process converting n values, and its RSS
    before, with the input array of n temperatures."""
    code = f"""
import resource, numpy as np, quelvarin
t = np.random.default_rng(5).uniform(-270, 1372, {n})
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
out = {what}
print(before, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True,
                          env=dict(os.environ))
    before, peak = (int(x) / 1024.0 for x in done.stdout.split())
    return before, peak


def main():
    quick = "--quick" in sys.argv
    numbers = [a for a in sys.argv[1:] if a != "--quick"]
    runs = int(numbers[0]) if numbers else 9
    print(f"quelvarin {quelvarin.__version__}, numpy {np.__version__}; random temperatures 0 to 500 degC,"
          f" medians of {runs} runs taking turns")
    # First: a process started from this one inherits its peak RSS, so this
    # one must not yet hold the large arrays below.
    n = 10 ** 5 if quick else 10 ** 7
    mib = n * 8 / 2 ** 20  # one array of n doubles
    print(f"peak RSS of a process converting {n} values (target: at most 1.2 x its input and output arrays):")
    for label, what, arrays in [("temp_to_emf K", 'quelvarin.temp_to_emf("K", t)', 2),
                                ("emf_to_temp K, exact", 'quelvarin.emf_to_temp("K", quelvarin.temp_to_emf("K", t))', 3)]:
        before, peak = peak_memory(n, what)
        alone = before - mib  # the interpreter, numpy and the module, before the input array
        print(f"  {label:<22} {peak:6.1f} MiB = {peak / (arrays * mib):.2f} x its {arrays} arrays of {mib:.1f} MiB;"
              f" beyond the {alone:.1f} MiB of the interpreter, numpy and the module:"
              f" {(peak - alone) / (arrays * mib):.2f} x")

    for n in ((10 ** 4, 10 ** 5) if quick else (10 ** 6, 10 ** 7)):
        rng = np.random.default_rng(1)
        t = rng.uniform(0.0, 500.0, n)
        ek = quelvarin.temp_to_emf("K", t)
        rp = quelvarin.temp_to_ohms("PT100", t)
        # Both sides compute the same figures, to the precision of numpy's forms.
        assert np.allclose(numpy_k_emf_0_500(t), ek, rtol=0, atol=1e-8)
        assert np.allclose(numpy_pt100_ohms_0_500(t), rp, rtol=0, atol=1e-10)
        assert np.allclose(numpy_k_inverse_0_500(ek), t, rtol=0, atol=0.1)
        m = median_ms([
            [("K emf", lambda: quelvarin.temp_to_emf("K", t)), ("K emf numpy", lambda: numpy_k_emf_0_500(t)),
             ("K emf numpy full", lambda: numpy_k_emf(t))],
            [("K exact", lambda: quelvarin.emf_to_temp("K", ek)),
             ("K inverse numpy", lambda: numpy_k_inverse_0_500(ek)),
             ("K inverse numpy full", lambda: numpy_k_inverse(ek)),
             ("K table", lambda: quelvarin.emf_to_temp("K", ek, method="table"))],
            [("PT ohms", lambda: quelvarin.temp_to_ohms("PT100", t)),
             ("PT ohms numpy", lambda: numpy_pt100_ohms_0_500(t)),
             ("PT ohms numpy full", lambda: numpy_pt100_ohms(t))],
            [("PT exact", lambda: quelvarin.ohms_to_temp("PT100", rp)), ("PT root numpy", lambda: numpy_pt100_root(rp)),
             ("PT table", lambda: quelvarin.ohms_to_temp("PT100", rp, method="table"))],
        ], runs)
        print(f"\n{n} values")
        print(f"{'conversion':<58} {'module ms':>10} {'numpy ms':>10} {'ratio':>7} {'target':>7}")
        rows = [
            ("type K, temperature to EMF", "K emf", "K emf numpy", "1.0"),
            ("type K, temperature to EMF (numpy: full range)", "K emf", "K emf numpy full", ""),
            ("type K, EMF to temperature, exact", "K exact", "K inverse numpy", "3.0"),
            ("type K, EMF to temperature, exact (numpy: piecewise)", "K exact", "K inverse numpy full", ""),
            ("type K, EMF to temperature, table", "K table", "K inverse numpy", ""),
            ("PT-100, temperature to resistance", "PT ohms", "PT ohms numpy", "1.0"),
            ("PT-100, temperature to resistance (numpy: full range)", "PT ohms", "PT ohms numpy full", ""),
            ("PT-100, resistance to temperature, exact (numpy: root)", "PT exact", "PT root numpy", ""),
            ("PT-100, resistance to temperature, table (numpy: root)", "PT table", "PT root numpy", ""),
        ]
        for label, mine, theirs, target in rows:
            print(f"{label:<58} {m[mine]:10.1f} {m[theirs]:10.1f} {m[mine] / m[theirs]:7.2f} {target:>7}")


if __name__ == "__main__":
    main()
