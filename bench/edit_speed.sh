#!/bin/sh
# Extract all, import and rebuild of a pack of 300 MB in 400 entries, each timed beside
# cp of the same bytes in the same run. Usage: bench/edit_speed.sh [BUILD_DIR] [WORK_DIR]
# Goal: no operation slower than twice cp. Not run by the tests.
set -eu
build=${1:-build}
work=${2:-$(mktemp -d /tmp/zeb-bench-XXXXXX)}
zeb=$(cd "$build" && pwd)/zeb
mkdir -p "$work"
cd "$work"

now() { date +%s.%N; }
# Runs the command and prints its seconds.
timed() {
  start=$(now)
  "$@" >/dev/null 2>&1
  end=$(now)
  echo "$end - $start" | bc
}
# zeb headless on `pack` with the key script given; every script starts with the blank
# that the logo takes.
zeb_keys() {
  printf 'Space %s\n' "$2" > keys.txt
  "$zeb" --display=headless --keys=keys.txt "$1"
}

echo "making a pack of 400 entries, 300 MB, in $work"
python3 - <<'PY'
import os, struct
size, count = 300 * 1024 * 1024, 400
each = size // count
records, pos = b"", 12
with open("bench.pak", "wb") as f:
    f.write(b"\0" * 12)
    for i in range(count):
        data = os.urandom(each + i % 7)
        f.write(data)
        name = ("dir%d/entry%03d.dat" % (i % 9, i)).encode()
        records += name.ljust(56, b"\0") + struct.pack("<ii", pos, len(data))
        pos += len(data)
    f.write(records)
    f.seek(0)
    f.write(b"PACK" + struct.pack("<ii", pos, len(records)))
# The file to import: the same number of bytes.
with open("big.bin", "wb") as f:
    f.write(os.urandom(size))
PY
sync

cp_pack=$(timed cp bench.pak copy.pak)
rm -rf out && mkdir out
extract=$(timed zeb_keys bench.pak 'F2 y "out" Enter y Space Esc')
rm -rf out copy.pak

cp_big=$(timed cp big.bin copy.bin)
rm -f copy.bin
# The import and the rebuild flush their data to the disk before the pack points at it;
# a copy that does the same is the fair second baseline.
cp_big_sync=$(timed dd if=big.bin of=copy.bin bs=1M conv=fsync)
rm -f copy.bin
cp bench.pak import.pak && sync  # its own pages clean, as a pack long on the disk
import=$(timed zeb_keys import.pak 'F4 "big.bin" Enter "big.dat" Enter Esc')
rm -f import.pak

cp_pack2=$(timed cp bench.pak copy.pak)
rm -f copy.pak
rebuild=$(timed zeb_keys bench.pak 'F7 y "rebuilt.pak" Enter Space Esc')
cmp -s bench.pak rebuilt.pak && echo "rebuilt pack identical to the compact original"
rm -f rebuilt.pak

printf '%-12s %8s %8s %6s %12s %6s\n' operation zeb cp ratio "cp+fsync" ratio
for row in "extract-all $extract $cp_pack $cp_pack" "import $import $cp_big $cp_big_sync" "rebuild $rebuild $cp_pack2 $cp_big_sync"; do
  set -- $row
  printf '%-12s %8.2f %8.2f %6.2f %12.2f %6.2f\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4" "$(echo "$2 / $4" | bc -l)"
done
case "$work" in /tmp/zeb-bench-*) rm -rf "$work" ;; esac
