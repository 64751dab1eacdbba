"""What once hung, lost a mask, ignored Ctrl+C, held the lock or read the
wrong file: forks, masked arrays, interrupts, load_profiles' paths."""
import errno
import os
import pathlib
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pytest

import quelvarin

HERE = os.path.dirname(os.path.abspath(__file__))
SENSORS = os.path.join(HERE, os.pardir, "data", "sensors.toml")


def run_python(code, timeout):
    """Runs code in a fresh interpreter that imports quelvarin as this one does."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                          timeout=timeout, env=dict(os.environ), check=False)


@pytest.mark.skipif(not hasattr(os, "fork"), reason="os.fork is missing on this platform")
def test_a_child_forked_while_another_thread_converts_never_hangs():
    """In a fresh process each first conversion of a type once formed its
    tables under a one-time guard: a child forked while another thread held
    that guard waited for it for good. The children here are forked while a
    thread makes the first conversions of every type; each must finish."""
    done = run_python("""
        import os, threading, time, warnings
        import numpy as np
        import quelvarin
        warnings.simplefilter("ignore")

        def convert():
            for s in "KTJNERSBCDAL":
                for m in ("table", "exact"):
                    quelvarin.emf_to_temp(s, np.linspace(0, 9000, 50), method=m)
                quelvarin.temp_to_emf(s, np.linspace(0, 300, 50))
            for s in ("PT100", "PT200", "PT500", "PT1000"):
                quelvarin.ohms_to_temp(s, np.linspace(50, 300, 50), method="table")

        def waited(pid, seconds):
            deadline = time.monotonic() + seconds
            while not os.waitpid(pid, os.WNOHANG)[0]:
                if time.monotonic() > deadline:
                    os.kill(pid, 9)
                    os.waitpid(pid, 0)
                    return False
                time.sleep(0.002)
            return True

        # This process converts nothing, so each of its forks starts as a
        # fresh import would: there a thread makes the first conversions
        # while the fork's own child is forked.
        hung = 0
        for _ in range(20):
            trial = os.fork()
            if trial == 0:
                worker = threading.Thread(target=convert)
                worker.start()
                children = []
                while worker.is_alive() and len(children) < 50:
                    child = os.fork()
                    if child == 0:
                        convert()
                        os._exit(0)
                    children.append(child)
                worker.join()
                os._exit(0 if all([waited(child, 20) for child in children]) else 1)
            finished, status = os.waitpid(trial, 0)
            hung += os.waitstatus_to_exitcode(status) != 0
        print("hung", hung)
        """, timeout=900)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["hung", "0"]


def test_numpy_is_imported_with_the_module():
    done = run_python("import sys, quelvarin; print('numpy' in sys.modules, 'pandas' in sys.modules)", timeout=60)
    assert done.stdout.split() == ["True", "False"], done.stderr  # pandas only when a Series comes


def test_masked_arrays_keep_their_mask():
    t = np.ma.masked_array([[100.0, 200.0], [5000.0, 300.0]], mask=[[0, 1], [1, 0]])
    for got in (quelvarin.temp_to_emf("K", t), quelvarin.temp_to_emf("K", t, errors="raise"),
                quelvarin.tolerance("K", t)["Class 1"]):
        assert isinstance(got, np.ma.MaskedArray)
        np.testing.assert_array_equal(np.ma.getmaskarray(got), [[False, True], [True, False]])
    got = quelvarin.temp_to_emf("K", t)
    assert got[0, 0] == quelvarin.temp_to_emf("K", 100.0) and got[1, 1] == quelvarin.temp_to_emf("K", 300.0)
    # A masked value is no figure: 5000 degC masked does not raise.
    back = quelvarin.emf_to_temp("K", got, errors="raise")
    np.testing.assert_array_equal(np.ma.getmaskarray(back), np.ma.getmaskarray(t))
    nothing_masked = quelvarin.temp_to_emf("K", np.ma.masked_array([100.0, 200.0]))
    assert isinstance(nothing_masked, np.ma.MaskedArray) and not nothing_masked.mask.any()


@pytest.mark.skipif(not hasattr(signal, "SIGINT") or os.name != "posix", reason="needs POSIX signals")
def test_ctrl_c_stops_a_long_conversion_within_half_a_second():
    """SIGINT from a timer while a long exact inverse runs raises
    KeyboardInterrupt soon after, not when the whole array is done."""
    done = run_python("""
        import os, signal, threading, time
        import numpy as np
        import quelvarin
        e = np.random.default_rng(1).uniform(0, 50000, 30_000_000)
        start = time.monotonic()
        quelvarin.emf_to_temp("K", e[:200_000])
        whole = (time.monotonic() - start) * 150  # the time the whole array would take
        sent = []
        def interrupt():
            sent.append(time.monotonic())
            os.kill(os.getpid(), signal.SIGINT)
        threading.Timer(0.3, interrupt).start()
        try:
            quelvarin.emf_to_temp("K", e)
            print("finished", whole)
        except KeyboardInterrupt:
            print("interrupted", time.monotonic() - sent[0], whole)
        """, timeout=300)
    assert done.returncode == 0, done.stderr
    words = done.stdout.split()
    if words[0] == "finished":
        pytest.skip("the conversion ended before the signal came")
    assert words[0] == "interrupted"
    # The bound the module keeps is 50 ms between checks; half a second,
    # measured loosely, leaves a loaded machine its scheduling.
    assert float(words[1]) < 0.5 or float(words[1]) < float(words[2]) / 10, words


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="needs named pipes")
def test_load_profiles_lets_other_threads_run_while_it_reads(tmp_path):
    """A FIFO holds load_profiles in its read until a writer comes: other
    threads run meanwhile (the writer here is one of them)."""
    fifo = tmp_path / "sensors.toml"
    os.mkfifo(fifo)
    results = {}

    def load():
        results["profiles"] = quelvarin.load_profiles(fifo)

    reader = threading.Thread(target=load)
    reader.start()
    time.sleep(0.2)  # the reader waits in open(); this thread runs all the same
    with open(fifo, "w") as writer:
        writer.write(pathlib.Path(SENSORS).read_text())
    reader.join(30)
    assert not reader.is_alive()
    assert list(results["profiles"])[0] == "PRT-4411"


def test_paths_raise_what_open_raises(tmp_path):
    folder = tmp_path / "folder"
    folder.mkdir()
    missing = tmp_path / "missing.toml"
    for path, error in [(missing, FileNotFoundError), (str(missing), FileNotFoundError), ("", FileNotFoundError),
                        (folder, IsADirectoryError), (str(folder).encode(), IsADirectoryError)]:
        with pytest.raises(error) as opened:
            open(path, "rb")
        with pytest.raises(error) as loaded:
            quelvarin.load_profiles(path)
        assert loaded.value.errno == opened.value.errno and loaded.value.errno is not None
        assert loaded.value.filename == opened.value.filename
    assert list(quelvarin.load_profiles(pathlib.Path(SENSORS)))[0] == "PRT-4411"
    good = tmp_path / "good.toml"
    good.write_text(pathlib.Path(SENSORS).read_text())
    for refused in (str(good) + "\0.bak", bytes(good) + b"\0"):
        with pytest.raises(ValueError, match="null byte"):
            open(refused, "rb")
        with pytest.raises(ValueError, match="null byte"):
            quelvarin.load_profiles(refused)
    with pytest.raises(TypeError):
        quelvarin.load_profiles(3)
    if os.geteuid() != 0:
        locked = tmp_path / "locked.toml"
        locked.write_text("")
        locked.chmod(0)
        with pytest.raises(PermissionError) as raised:
            quelvarin.load_profiles(locked)
        assert raised.value.errno == errno.EACCES
