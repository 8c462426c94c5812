"""Makes the Wine prefix that the Windows tests share (WINEPREFIX), once.

A prefix that is already complete is kept; `wineboot -i` makes a new one and
waits for it, then the Wine server is told to end so that no process of the
set-up outlives it."""
import os
import subprocess
import sys


def main() -> int:
    prefix = sys.argv[1]
    if os.path.exists(os.path.join(prefix, "system.reg")):
        return 0
    os.makedirs(prefix, exist_ok=True)
    env = dict(os.environ, WINEPREFIX=prefix)
    # No display is needed to make a prefix; none is offered, so that no
    # window of the set-up waits for a user.
    env.pop("DISPLAY", None)
    subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=170)
    subprocess.run([env.get("WINESERVER", "wineserver"), "-w"], env=env, check=True, timeout=170)
    return 0 if os.path.exists(os.path.join(prefix, "system.reg")) else 1


if __name__ == "__main__":
    sys.exit(main())
