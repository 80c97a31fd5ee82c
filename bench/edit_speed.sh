#!/bin/sh
# Extract all, rebuild and import, each in interleaved rounds beside the system's own copy
# of the same bytes: `cp -r` of the extracted tree, `cp` + `sync` of the pack (the rebuild
# flushes on purpose), `cat >>` + `sync` of the imported file onto the pack (the import
# flushes too). Beside extract-all also: ZEB's start-up and end alone (the same keys
# without F2), and the copy with no machine or program around it (bench/copy_floor: the
# machine's buffering under 4096-byte blocks, and 128 KiB read and written straight).
# Every output is checked byte for byte after its round; the medians of the per-round
# ratios are printed. Not run by the tests.
# Usage: bench/edit_speed.sh [BUILD_DIR] [WORK_DIR] [ROUNDS]
# Goal: each median ratio <= 1.2.
set -eu
build=${1:-build}
work=${2:-$(mktemp -d /tmp/zeb-bench-XXXXXX)}
rounds=${3:-7}
zeb=$(cd "$build" && pwd)/zeb
floor=$(cd "$build" && pwd)/bench/copy_floor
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
# zeb headless on a pack with the key script given; every script starts with the blank
# that the logo takes.
zeb_keys() {
  printf 'Space %s\n' "$2" > keys.txt
  "$zeb" --display=headless --keys=keys.txt "$1"
}
extract() { zeb_keys bench.pak 'F2 y "out" Enter y Space Esc'; }
start_end() { zeb_keys bench.pak 'Esc'; }
copy_tree() { cp -r out tree; }
# Prints the seconds copy_floor took for scheme $1 into floor/.
floor_copy() { rm -rf floor && sync && "$floor" bench.pak floor "$1" && python3 check.py tree floor && rm -rf floor; }
rebuild() { zeb_keys bench.pak 'F7 y "rebuilt.pak" Enter Space Esc'; }
copy_sync() { cp bench.pak copy.pak && sync copy.pak; }
import() { zeb_keys import.pak 'F4 "big.bin" Enter "big.dat" Enter Esc'; }
append_sync() { cat big.bin >> append.pak && sync append.pak; }

echo "making a pack of 400 entries, 300 MB, and a file of 100 MB to import, in $work"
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
with open("big.bin", "wb") as f:
    f.write(os.urandom(100 * 1024 * 1024))
PY
# Checks the extracted tree (every entry, byte for byte, nothing else) or the imported
# pack (the old entries, then big.bin as big.dat).
cat > check.py <<'PY'
import os, struct, sys
def entries(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"PACK"
    d, n = struct.unpack("<ii", data[4:12])
    out = []
    for k in range(n // 64):
        r = data[d + 64 * k:d + 64 * k + 64]
        name = r[:56].split(b"\0")[0].decode()
        p, l = struct.unpack("<ii", r[56:])
        out.append((name, data[p:p + l]))
    return out
what = sys.argv[1]
if what == "tree":
    want = dict(entries("bench.pak"))
    found = {}
    top = sys.argv[2] if len(sys.argv) > 2 else "out"
    for root, _, files in os.walk(top):
        for name in files:
            full = os.path.join(root, name)
            found[os.path.relpath(full, top)] = open(full, "rb").read()
    assert found == want, "extracted tree differs"
else:
    want = entries("bench.pak") + [("big.dat", open("big.bin", "rb").read())]
    assert entries("import.pak") == want, "imported pack differs"
PY
sync

: > ratios.txt
k=1
while [ "$k" -le "$rounds" ]; do
  # Extract-all, then cp -r of the tree it made (the baseline needs the tree).
  rm -rf out tree && mkdir out && sync
  t_extract=$(timed extract)
  t_tree=$(timed copy_tree)
  python3 check.py tree
  rm -rf out tree && sync
  t_start=$(timed start_end)
  t_block=$(floor_copy block)
  t_direct=$(floor_copy direct)

  # Rebuild and cp + sync, which goes first alternating by round.
  rm -f rebuilt.pak copy.pak && sync
  if [ $((k % 2)) -eq 1 ]; then
    t_rebuild=$(timed rebuild); t_copy=$(timed copy_sync)
  else
    t_copy=$(timed copy_sync); t_rebuild=$(timed rebuild)
  fi
  cmp bench.pak rebuilt.pak
  cmp bench.pak copy.pak
  rm -f rebuilt.pak copy.pak

  # Import and cat >> + sync, each onto a copy of the pack long on the disk.
  cp bench.pak import.pak && cp bench.pak append.pak && sync
  if [ $((k % 2)) -eq 1 ]; then
    t_import=$(timed import); t_append=$(timed append_sync)
  else
    t_append=$(timed append_sync); t_import=$(timed import)
  fi
  python3 check.py import
  rm -f import.pak append.pak

  r1=$(echo "$t_extract / $t_tree" | bc -l)
  r4=$(echo "$t_block / $t_tree" | bc -l)
  r5=$(echo "$t_direct / $t_tree" | bc -l)
  r2=$(echo "$t_rebuild / $t_copy" | bc -l)
  r3=$(echo "$t_import / $t_append" | bc -l)
  printf 'round %d: extract-all %.2f s / cp -r %.2f s = %.2f; rebuild %.2f s / cp+sync %.2f s = %.2f; import %.2f s / cat>>+sync %.2f s = %.2f\n' \
    "$k" "$t_extract" "$t_tree" "$r1" "$t_rebuild" "$t_copy" "$r2" "$t_import" "$t_append" "$r3"
  printf '         start-up and end %.3f s; the copy alone: 4096-byte blocks %.2f s = %.2f, straight %.2f s = %.2f\n' \
    "$t_start" "$t_block" "$r4" "$t_direct" "$r5"
  echo "$r1 $r2 $r3 $t_extract $t_tree $t_rebuild $t_copy $t_import $t_append $t_start $r4 $t_block $r5 $t_direct" >> ratios.txt
  k=$((k + 1))
done
echo "outputs identical in every round"

# The median of column $1 of ratios.txt.
median() { cut -d' ' -f"$1" ratios.txt | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-12s %9s %9s %14s\n' operation "zeb (s)" "base (s)" "median ratio"
printf '%-12s %9.2f %9.2f %14.2f   (cp -r of the tree)\n' extract-all "$(median 4)" "$(median 5)" "$(median 1)"
printf '%-12s %9.2f %9.2f %14.2f   (cp + sync)\n' rebuild "$(median 6)" "$(median 7)" "$(median 2)"
printf '%-12s %9.2f %9.2f %14.2f   (cat >> + sync)\n' import "$(median 8)" "$(median 9)" "$(median 3)"
echo "beside extract-all (cp -r the base):"
printf '  %-34s %9.3f\n' "start-up and end of zeb" "$(median 10)"
printf '  %-34s %9.2f %9s %14.2f\n' "copy alone, 4096-byte blocks" "$(median 12)" "" "$(median 11)"
printf '  %-34s %9.2f %9s %14.2f\n' "copy alone, 128 KiB straight" "$(median 14)" "" "$(median 13)"
case "$work" in /tmp/zeb-bench-*) rm -rf "$work" ;; esac
