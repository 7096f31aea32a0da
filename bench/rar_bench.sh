#!/usr/bin/env bash
# Throughput of the carried archiver (native rvc_unrar, hostrel build) against unar and bsdtar on
# the same archives: the fixtures, and larger archives made by repeating a fixture's members under
# new names (non-solid archives only). Prints a Markdown table of best-of-N CPU times (user +
# system: the machine is shared, so wall times are noisy), ratios (their time / ours: above 1
# means we are faster) and peak memory.
#   bench/rar_bench.sh [build/hostrel] [runs]
set -euo pipefail
build=${1:-build/hostrel}
runs=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures="$here/tests/fixtures/rar"
ours="$build/bin/rvc_unrar"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# repeat.py <fixture> <copies> <out>: the fixture's file members repeated, each copy renamed "<k>_<name>".
cat > "$work/repeat.py" <<'PY'
import struct, sys, zlib
src, copies, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
d = open(src, 'rb').read()
p = d.find(b'Rar!\x1a\x07\x00') + 7
main = None
members = []
while p + 7 <= len(d):
    _, typ, flags, hs = struct.unpack('<HBHH', d[p:p + 7])
    add = struct.unpack('<I', d[p + 7:p + 11])[0] if (flags & 0x8000 or typ in (0x74, 0x7a)) else 0
    if typ == 0x73:
        main = d[p:p + hs]
    elif typ == 0x74 and (flags & 0xE0) != 0xE0:
        members.append((d[p:p + hs], d[p + hs:p + hs + add]))
    elif typ == 0x7b:
        break
    p += hs + add
def header(h, prefix):
    flags = struct.unpack('<H', h[3:5])[0]
    at = 40 if flags & 0x100 else 32
    size = struct.unpack('<H', h[26:28])[0]
    name = h[at:at + size].split(b'\0')[0]
    new = prefix + name
    body = h[2:3] + struct.pack('<H', flags & ~0x200) + struct.pack('<H', len(h) - size + len(new)) + h[7:26] + \
        struct.pack('<H', len(new)) + h[28:at] + new + h[at + size:]
    return struct.pack('<H', zlib.crc32(body) & 0xFFFF) + body
with open(out, 'wb') as f:
    f.write(b'Rar!\x1a\x07\x00' + main)
    for k in range(copies):
        for h, data in members:
            f.write(header(h, b'%d_' % k) + data)
    end = bytes([0x7b]) + struct.pack('<HH', 0x4000, 7)
    f.write(struct.pack('<H', zlib.crc32(end) & 0xFFFF) + end)
PY

# best CPU time (user + system, s) and peak RSS (KB) of a command over $runs runs: "<seconds> <kb> <rc>"
measure() {
  local best="" mem=0 rc=0 t
  for ((i = 0; i < runs; ++i)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || rc=$?
    read -r u s m < <(tail -n 1 "$work/time") || true
    t=$(awk "BEGIN{printf \"%.2f\", ${u:-0} + ${s:-0}}")
    [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}" && best=$t
    [ "${m:-0}" -gt "$mem" ] && mem=$m
  done
  echo "$best $mem $rc"
}
ratio() { awk "BEGIN{ if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"-\" }"; }

cases=(
  "stored|sharpcompress-Rar.none.rar|200"
  "LZ|libarchive-rar-compress-normal.rar|500"
  "LZ (random data)|libarchive-rar-binary-data.rar|20"
  "PPMd|libarchive-rar-compress-best.rar|500"
  "filtered E8E9+DELTA|libarchive-rar-filter.rar|100"
  "filtered E8 + LZ|sharpcompress-Rar.rar|300"
  "filtered AUDIO + PPMd|junrar-BoatModernEnglish-audio-text-unpack30.rar|300"
  "unpack 20|sharpcompress-Rar2.rar|200"
  "unpack 20 (WAV)|junrar-BoatModernEnglish-regular-unpack20.rar|300"
  "solid LZ|sharpcompress-Rar.solid.rar|1"
  "solid PPMd|ssokolow-testfile.rar3.solid.cbr|1"
)

echo "| method | archive | output | ours decode (in process) | ours test / unar test / bsdtar -xO | ratio unar | ratio bsdtar | ours extract / unar / bsdtar | ratio unar | ratio bsdtar | peak RSS ours / unar / bsdtar |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for c in "${cases[@]}"; do
  IFS='|' read -r method fixture copies <<<"$c"
  archive="$work/$(basename "$fixture" .rar).x$copies.rar"
  if [ "$copies" = 1 ]; then cp "$fixtures/$fixture" "$archive"; else python3 "$work/repeat.py" "$fixtures/$fixture" "$copies" "$archive"; fi
  read -r _ okd bytes _ mbs < <("$build/bin/rar_bench" "$runs" "$archive")
  # correctness of the others: unar is the reference; bsdtar's extracted tree must equal unar's
  rm -rf "$work/ref" "$work/bsd" && mkdir -p "$work/ref" "$work/bsd"
  unar -q -f -D -o "$work/ref" "$archive" >/dev/null 2>&1 || true
  bsdok=yes
  bsdtar -xf "$archive" -C "$work/bsd" >/dev/null 2>&1 || bsdok=no
  # the same regular files' contents (symbolic links and names aside)
  sums() { (cd "$1" && find . -type f -exec sha256sum {} + | awk '{print $1}' | sort); }
  [ "$bsdok" = yes ] && [ "$(sums "$work/ref")" != "$(sums "$work/bsd")" ] && bsdok=wrong
  read -r tOurs mOurs rcOurs < <(measure "$ours" t "$archive")
  read -r tUnar mUnar rcUnar < <(measure lsar -t "$archive")
  read -r tBsd mBsd rcBsd < <(measure bsdtar -xOf "$archive")
  read -r xOurs nOurs _ < <(measure "$ours" e "$archive" "$work/out/")
  read -r xUnar nUnar _ < <(measure unar -q -f -D -o "$work/out" "$archive")
  read -r xBsd nBsd _ < <(measure bsdtar -xf "$archive" -C "$work/out")
  [ "$rcOurs" = 0 ] || okd="FAILED"
  if [ "$bsdok" = yes ]; then rb=$(ratio "$tBsd" "$tOurs"); rxb=$(ratio "$xBsd" "$xOurs"); else rb="bsdtar $bsdok"; rxb="bsdtar $bsdok"; fi
  echo "| $method | \`$fixture\` x$copies | $((bytes / 1000)) kB | $mbs MB/s ($okd) | $tOurs / $tUnar / $tBsd s | $(ratio "$tUnar" "$tOurs") | $rb | $xOurs / $xUnar / $xBsd s | $(ratio "$xUnar" "$xOurs") | $rxb | $((mOurs / 1024)) / $((mUnar / 1024)) / $((mBsd / 1024)) MB |"
done
