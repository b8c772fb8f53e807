#!/usr/bin/env bash
# The C++ snippets of the README are the example programs' own lines: each
# ```cpp block must stand, line for line (indentation aside), in one of
# examples/*.cpp, so that what the README shows compiles and is tested.
#   check-readme.sh SOURCE_DIR
set -euo pipefail
exec python3 - "$1" <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
def lines(text):
    return [l.strip() for l in text.splitlines() if l.strip()]
programs = {p.name: lines(p.read_text(encoding="utf-8")) for p in sorted((root / "examples").glob("*.cpp"))}
readme = (root / "README.md").read_text(encoding="utf-8")
blocks = re.findall(r"^```cpp\n(.*?)^```", readme, re.S | re.M)
if not blocks:
    sys.exit("README.md: no ```cpp block")
def found_in(block, program):
    return any(program[i:i + len(block)] == block for i in range(len(program) - len(block) + 1))
failed = 0
for block in map(lines, blocks):
    if not any(found_in(block, program) for program in programs.values()):
        print("README.md: this snippet is in no example program:\n  " + "\n  ".join(block), file=sys.stderr)
        failed += 1
print(f"{len(blocks) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
