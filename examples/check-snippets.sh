#!/usr/bin/env bash
# The C++ snippets of the README and the guide are the example programs'
# own lines: each ```cpp block must stand, line for line (indentation
# aside), in one of examples/*.cpp, so that what they show compiles and is
# tested.
#   check-snippets.sh SOURCE_DIR
set -euo pipefail
exec python3 - "$1" <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
def lines(text):
    return [l.strip() for l in text.splitlines() if l.strip()]
programs = {p.name: lines(p.read_text(encoding="utf-8")) for p in sorted((root / "examples").glob("*.cpp"))}
def found_in(block, program):
    return any(program[i:i + len(block)] == block for i in range(len(program) - len(block) + 1))
checked = failed = 0
for document in ("README.md", "docs/guide.md"):
    text = (root / document).read_text(encoding="utf-8")
    blocks = re.findall(r"^```cpp\n(.*?)^```", text, re.S | re.M)
    if not blocks:
        sys.exit(f"{document}: no ```cpp block")
    for block in map(lines, blocks):
        checked += 1
        if not any(found_in(block, program) for program in programs.values()):
            print(f"{document}: this snippet is in no example program:\n  " + "\n  ".join(block), file=sys.stderr)
            failed += 1
print(f"{checked - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
