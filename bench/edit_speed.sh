#!/bin/sh
# Extract all (of many small entries and of a few large ones), rebuild and import, each in
# rounds beside the system's own copy of the same bytes and beside a plain loop that makes
# the same copy with no machine and no program around it (bench/copy_floor):
#   extract-all  `cp -r` of the same tree (the kernel copies it: copy_file_range), and a
#                read/write loop of 128 KiB blocks (`copy_floor ... direct`);
#   rebuild      `cp` + `sync` of the pack (the rebuild flushes on purpose), and a 128 KiB
#                loop with the rebuild's early write-out and flush (`copy_floor ... rebuild`);
#   import       `cat >>` + `sync` of the file onto the pack (the import flushes too), and a
#                128 KiB loop with the import's writes, early write-out and flushes
#                (`copy_floor ... import`).
# The three of each set run in an order that turns round every round (ZEB first, then
# last), so each pair is timed in both orders. Beside them: ZEB's start-up and end alone
# (the same keys without F2). Every output is checked byte for byte after its round; the
# medians of the per-round ratios are printed. Not run by the tests.
# Usage: bench/edit_speed.sh [BUILD_DIR] [WORK_DIR] [ROUNDS]
# Goals: extract-all within 1.5 x `cp -r` for the small entries and 1.25 x for the large
# ones; rebuild and import within 1.2 x their kernel copies.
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

echo "making a pack of 500 entries of 1-50 KB in 155 folders, one of 400 entries (300 MB),"
echo "and a file of 100 MB to import, in $work"
python3 - <<'PY'
import os, random, struct
def pack(path, entries):
    records, pos = b"", 12
    with open(path, "wb") as f:
        f.write(b"\0" * 12)
        for name, data in entries:
            f.write(data)
            records += name.encode().ljust(56, b"\0") + struct.pack("<ii", pos, len(data))
            pos += len(data)
        f.write(records)
        f.seek(0)
        f.write(b"PACK" + struct.pack("<ii", pos, len(records)))
random.seed(23)
# 16 folders at the top, 139 below them; the entries visit the folders in turn.
folders = ["top%02d" % t for t in range(16)]
folders += ["%s/sub%d" % (t, s) for t in folders for s in range(9)][:155 - 16]
pack("small.pak", [("%s/file%03d.dat" % (folders[i % 155], i), os.urandom(random.randint(1024, 50 * 1024)))
                   for i in range(500)])
each = 300 * 1024 * 1024 // 400
pack("big.pak", [("dir%d/entry%03d.dat" % (i % 9, i), os.urandom(each + i % 7)) for i in range(400)])
with open("big.bin", "wb") as f:
    f.write(os.urandom(100 * 1024 * 1024))
PY
# Checks an extracted tree (every entry of the pack, byte for byte, nothing else) or an
# imported pack (the old entries, then big.bin as big.dat).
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
if sys.argv[1] == "tree":
    want = dict(entries(sys.argv[2]))
    found = {}
    top = sys.argv[3]
    for root, _, files in os.walk(top):
        for name in files:
            full = os.path.join(root, name)
            found[os.path.relpath(full, top)] = open(full, "rb").read()
    assert found == want, "extracted tree differs: " + top
else:
    want = entries("big.pak") + [("big.dat", open("big.bin", "rb").read())]
    assert entries(sys.argv[2]) == want, "imported pack differs: " + sys.argv[2]
PY
# The trees cp -r copies, made once by the plain loop and checked.
for p in small big; do
  rm -rf "ref_$p" && "$floor" "$p.pak" "ref_$p" direct >/dev/null && python3 check.py tree "$p.pak" "ref_$p"
done
sync

# One command of a set after a sync, so that nothing written before is still being
# written back; then $2 checks what it made and removes it, so that every command starts
# from the same files. Prints the command's seconds.
one() {
  sync
  t=$(timed "$1")
  $2
  echo "$t"
}
# The three commands of a set in this round's order, each with its check: $1 ZEB's, $3
# the kernel's, $5 the loop's; their seconds land in t_zeb, t_kernel, t_loop.
three() {
  if [ $((k % 2)) -eq 1 ]; then
    t_zeb=$(one "$1" "$2"); t_kernel=$(one "$3" "$4"); t_loop=$(one "$5" "$6")
  else
    t_loop=$(one "$5" "$6"); t_kernel=$(one "$3" "$4"); t_zeb=$(one "$1" "$2")
  fi
}
extract_small() { mkdir out && zeb_keys small.pak 'F2 y "out" Enter y Space Esc'; }
extract_big() { mkdir out && zeb_keys big.pak 'F2 y "out" Enter y Space Esc'; }
tree_small() { cp -r ref_small tree; }
tree_big() { cp -r ref_big tree; }
loop_small() { "$floor" small.pak loop direct; }
loop_big() { "$floor" big.pak loop direct; }
# Checks the tree $1 extracted from pack $2 and removes it.
tree_made() { python3 check.py tree "$2.pak" "$1" && rm -rf "$1"; }
out_small() { tree_made out small; }
tree_small_made() { tree_made tree small; }
loop_small_made() { tree_made loop small; }
out_big() { tree_made out big; }
tree_big_made() { tree_made tree big; }
loop_big_made() { tree_made loop big; }
start_end() { zeb_keys small.pak 'Esc'; }
rebuild() { zeb_keys big.pak 'F7 y "rebuilt.pak" Enter Space Esc'; }
copy_sync() { cp big.pak copy.pak && sync copy.pak; }
loop_rebuild() { "$floor" big.pak looped.pak rebuild; }
# Checks the rebuilt pack $1 (the same bytes as the original) and removes it.
pack_made() { cmp big.pak "$1" && rm -f "$1"; }
rebuilt_made() { pack_made rebuilt.pak; }
copy_made() { pack_made copy.pak; }
looped_made() { pack_made looped.pak; }
# The imports each go onto a copy of the pack made before the set.
import() { zeb_keys import.pak 'F4 "big.bin" Enter "big.dat" Enter Esc'; }
append_sync() { cat big.bin >> append.pak && sync append.pak; }
loop_import() { "$floor" loop.pak big.bin import; }
import_made() { python3 check.py import import.pak && rm -f import.pak; }
append_made() { cat big.pak big.bin | cmp - append.pak && rm -f append.pak; }
loop_import_made() { python3 check.py import loop.pak && rm -f loop.pak; }

: > ratios.txt
k=1
while [ "$k" -le "$rounds" ]; do
  line=""
  rm -rf out tree loop
  three extract_small out_small tree_small tree_small_made loop_small loop_small_made
  line="$line $t_zeb $t_kernel $t_loop"
  three extract_big out_big tree_big tree_big_made loop_big loop_big_made
  line="$line $t_zeb $t_kernel $t_loop"
  sync
  t_start=$(timed start_end)

  rm -f rebuilt.pak copy.pak looped.pak
  three rebuild rebuilt_made copy_sync copy_made loop_rebuild looped_made
  line="$line $t_zeb $t_kernel $t_loop"

  cp big.pak import.pak && cp big.pak append.pak && cp big.pak loop.pak
  three import import_made append_sync append_made loop_import loop_import_made
  line="$line $t_zeb $t_kernel $t_loop $t_start"

  echo "$line" >> ratios.txt
  echo "$line" | awk -v k="$k" '{
    printf "round %d: extract-all small %.3f s (cp -r %.3f, loop %.3f) = %.2f / %.2f; large %.3f s (%.3f, %.3f) = %.2f / %.2f\n",
      k, $1, $2, $3, $1 / $2, $1 / $3, $4, $5, $6, $4 / $5, $4 / $6
    printf "         rebuild %.3f s (cp+sync %.3f, loop %.3f) = %.2f / %.2f; import %.3f s (cat>>+sync %.3f, loop %.3f) = %.2f / %.2f; start-up and end %.3f s\n",
      $7, $8, $9, $7 / $8, $7 / $9, $10, $11, $12, $10 / $11, $10 / $12, $13 }'
  k=$((k + 1))
done
echo "outputs identical in every round"

# The median of what the awk expression $1 gives on each line of ratios.txt.
median() {
  awk "{ print $1 }" ratios.txt | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {  # name, columns of zeb, kernel, loop
  printf '%-22s %8.3f %9.3f %8.3f %12.2f %12.2f\n' "$1" "$(median "\$$2")" "$(median "\$$3")" "$(median "\$$4")" \
    "$(median "\$$2 / \$$3")" "$(median "\$$2 / \$$4")"
}
printf '%-22s %8s %9s %8s %12s %12s\n' operation "zeb (s)" "kernel" "loop" "zeb/kernel" "zeb/loop"
row "extract-all, small" 1 2 3
row "extract-all, large" 4 5 6
row "rebuild" 7 8 9
row "import" 10 11 12
printf 'kernel: cp -r of the tree, cp + sync, cat >> + sync; loop: 128 KiB read/write (medians of the per-round ratios)\n'
printf 'start-up and end of zeb alone: %.3f s\n' "$(median '$13')"
case "$work" in /tmp/zeb-bench-*) rm -rf "$work" ;; esac
