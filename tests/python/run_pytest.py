"""Runs the module's tests under pytest for CTest: 77 (skipped) without pytest.

No cache and no bytecode are written, so the tests leave the source tree as
it was; pytest's "no tests collected" (5) fails like any other status.
"""
import os
import sys

sys.dont_write_bytecode = True
try:
    import pytest
except ImportError:
    print("pytest missing (Debian: python3-pytest)")
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(pytest.main(["-q", "-p", "no:cacheprovider", "--rootdir", here, here] + sys.argv[1:]))
