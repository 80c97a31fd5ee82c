#!/usr/bin/env bash
# PAKLINT on a pack of 300 MB in 400 entries and on a pack of 5,000 entries, each timed
# beside cat of the pack's directory bytes in the same run (the least any check must read).
# Usage: bench/paklint_speed.sh [BUILD_DIR] [WORK_DIR]. Goal: each pack under 0.2 s.
# Not run by the tests. Times are the best of 5 runs, with the packs in the page cache.
set -euo pipefail
build=${1:-build/default}
work=${2:-$(mktemp -d /tmp/paklint-bench-XXXXXX)}
paklint=$(cd "$build" && pwd)/paklint
mkdir -p "$work"
cd "$work"

echo "making the packs in $work"
python3 - <<'PY'
import struct

def le(*v): return struct.pack("<" + "i" * len(v), *v)

def wav(n):
    fmt = struct.pack("<hhiihh", 1, 1, 11025, 11025, 1, 8)
    return b"RIFF" + le(4 + 8 + 16 + 8 + n) + b"WAVE" + b"fmt " + le(16) + fmt + b"data" + le(n) + b"\x80" * n

def lmp(w, h): return le(w, h) + b"\x07" * (w * h)

def mdl(verts, frames, skin=(64, 64)):
    w, h = skin
    head = b"IDPO" + le(6) + struct.pack("<10f", 1, 1, 1, 0, 0, 0, 10, 0, 0, 0)
    head += le(1, w, h, verts, verts - 2, frames, 0, 0) + struct.pack("<f", 1)
    body = le(0) + b"\x05" * (w * h)
    body += b"".join(le(0, v % w, v % h) for v in range(verts))
    body += b"".join(le(1, t, t + 1, t + 2) for t in range(verts - 2))
    frame = le(0) + b"\0\0\0\0" + b"\x10\x10\x10\0" + b"frame".ljust(16, b"\0") + b"\x01\x02\x03\0" * verts
    return head + body + frame * frames

def bsp(n): return le(29) + b"\0" * (n - 4)

def write(path, entries):
    records, pos = b"", 12
    with open(path, "wb") as f:
        f.write(b"\0" * 12)
        for name, data in entries:
            f.write(data)
            records += name.encode().ljust(56, b"\0") + le(pos, len(data))
            pos += len(data)
        f.write(records)
        f.seek(0)
        f.write(b"PACK" + le(pos, len(records)))

# 400 entries, 300 MB: sounds, pictures, models of 250 frames, maps and other data.
big, each = [], 300 * 1024 * 1024 // 400
for i in range(400):
    kind = i % 5
    if kind == 0: big.append(("sound/s%03d.wav" % i, wav(each - 44)))
    elif kind == 1: big.append(("gfx/p%03d.lmp" % i, lmp(1024, (each - 8) // 1024)))
    elif kind == 2: big.append(("progs/m%03d.mdl" % i, mdl(700, 250, (296, 194))))
    elif kind == 3: big.append(("maps/e%03d.bsp" % i, bsp(each)))
    else: big.append(("data/d%03d.dat" % i, b"\x01" * each))
# Models are smaller than the others: pad the pack to 300 MB with the data entries.
short = 300 * 1024 * 1024 - sum(len(d) for _, d in big)
datas = [k for k, (n, _) in enumerate(big) if n.endswith(".dat")]
for k in datas: big[k] = (big[k][0], big[k][1] + b"\x01" * (short // len(datas)))
write("big.pak", big)

# 5,000 small entries of the same kinds.
many = []
for i in range(5000):
    kind = i % 5
    if kind == 0: many.append(("sound/s%04d.wav" % i, wav(2000)))
    elif kind == 1: many.append(("gfx/p%04d.lmp" % i, lmp(32, 32)))
    elif kind == 2: many.append(("progs/m%04d.mdl" % i, mdl(40, 10, (16, 16))))
    elif kind == 3: many.append(("maps/e%04d.bsp" % i, bsp(3000)))
    else: many.append(("data/d%04d.dat" % i, b"\x01" * 1000))
write("many.pak", many)
PY

# The best of 5 runs of the command, in seconds.
best() {
  local best_s=999 s e t
  for _ in 1 2 3 4 5; do
    s=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    e=$EPOCHREALTIME
    t=$(awk -v a="$s" -v b="$e" 'BEGIN { printf "%.4f", b - a }')
    best_s=$(awk -v a="$best_s" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
  done
  echo "$best_s"
}
# The directory's bytes of a pack, as a file of their own.
directory_of() {
  python3 -c 'import struct,sys; f=open(sys.argv[1],"rb"); h=f.read(12); o,l=struct.unpack("<ii",h[4:]); f.seek(o); open(sys.argv[2],"wb").write(f.read(l))' "$1" "$2"
}

printf '%-10s %8s %10s %12s %12s %8s\n' pack entries MB "paklint s" "cat dir s" "< 0.2 s"
for p in big many; do
  directory_of "$p.pak" "$p.dir"
  cat "$p.pak" >/dev/null  # in the page cache, like the directory file
  "$paklint" "$p.pak" >"$p.report" 2>&1 || true
  problems=$(($(wc -l <"$p.report") - 1))
  lint=$(best "$paklint" "$p.pak")
  cat_dir=$(best cat "$p.dir")
  entries=$(($(stat -c %s "$p.dir") / 64))
  mb=$(($(stat -c %s "$p.pak") / 1048576))
  ok=$(awk -v t="$lint" 'BEGIN { print (t < 0.2) ? "yes" : "NO" }')
  printf '%-10s %8d %10d %12s %12s %8s   (%d problems)\n' "$p.pak" "$entries" "$mb" "$lint" "$cat_dir" "$ok" "$problems"
done
case "$work" in /tmp/paklint-bench-*) rm -rf "$work" ;; esac
