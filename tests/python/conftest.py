"""The command-line program the module's figures are held to, from CTest."""
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def cli():
    """Runs quelvarin-cli with arguments and gives its output lines."""
    path = os.environ.get("QUELVARIN_CLI")
    if not path:
        pytest.skip("QUELVARIN_CLI is not set (CTest sets it to the built quelvarin-cli)")

    def run(*args):
        done = subprocess.run([path, *map(str, args)], capture_output=True, text=True, check=False)
        assert done.returncode in (0, 1), done.stderr
        return done.stdout.splitlines()

    return run
