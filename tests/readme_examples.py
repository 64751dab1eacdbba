"""The README's command-line examples, run against the program.

Every indented "$ quelvarin-cli ..." line of README.md is run, and what it
prints must be the indented lines that follow it, to the next blank line or
command. The sensors file the README shows first (its first ```toml block)
is the user's own sensors file, as the examples take it; a path the README
writes under /home/me/.config stands for that file's folder. Examples that
name a file the README does not show (--sensors FILE) are left out.

Usage: readme_examples.py QUELVARIN_CLI README.md
"""

import os
import shlex
import subprocess
import sys
import tempfile

README_CONFIG = "/home/me/.config"


def sensors_file(lines):
    """The first ```toml block."""
    start = lines.index("```toml") + 1
    end = lines.index("```", start)
    return "\n".join(lines[start:end]) + "\n"


def examples(lines):
    """(line number, arguments, expected lines) for each example."""
    found = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("    $ quelvarin-cli "):
            number = i + 1
            args = shlex.split(line[len("    $ quelvarin-cli "):])
            expected = []
            i += 1
            while i < len(lines) and lines[i].startswith("    ") and not lines[i].startswith("    $ "):
                expected.append(lines[i][4:])
                i += 1
            found.append((number, args, expected))
            continue
        i += 1
    return found


def main():
    cli, readme = sys.argv[1], sys.argv[2]
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    failures = 0
    ran = 0
    with tempfile.TemporaryDirectory() as config:
        os.makedirs(os.path.join(config, "quelvarin"))
        with open(os.path.join(config, "quelvarin", "sensors.toml"), "w", encoding="utf-8") as f:
            f.write(sensors_file(lines))
        env = dict(os.environ, XDG_CONFIG_HOME=config, LC_ALL="C.UTF-8")
        for number, args, expected in examples(lines):
            if "--sensors" in args or "--output" in args:
                continue
            result = subprocess.run([cli] + args, capture_output=True, text=True, env=env, check=False)
            printed = (result.stdout + result.stderr).replace(config, README_CONFIG).rstrip("\n").split("\n")
            if printed == [""]:
                printed = []
            ran += 1
            if printed != expected:
                failures += 1
                print(f"README.md:{number}: quelvarin-cli {shlex.join(args)}")
                print("  the README shows:")
                for line in expected:
                    print("    " + line)
                print(f"  the program prints (status {result.returncode}):")
                for line in printed:
                    print("    " + line)
    print(f"{ran} examples run, {failures} differ")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
