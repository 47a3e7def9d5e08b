#!/bin/sh
# copyattr -d -r against cp -a on a tree of 10,000 small files with two
# attributes each and three 50 MB files; checks that both copies agree
# (diff -r, getfattr dumps) and prints the times side by side.
# Usage: bench_copyattr.sh BUILD_DIR
set -eu
build=${1:?usage: bench_copyattr.sh BUILD_DIR}
copyattr="$build/bin/copyattr"
[ -x "$copyattr" ] || { echo "no $copyattr: build the copyattr target first" >&2; exit 1; }
command -v getfattr >/dev/null || { echo "getfattr missing (package attr)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-copyattr-XXXXXX")
trap 'rm -rf "$work"' EXIT
src="$work/src"

python3 - "$src" <<'PY'
import os, sys
top = sys.argv[1]
os.makedirs(top)
header = b"BeAt" + (0x52415754).to_bytes(4, "little")  # 'RAWT'
for d in range(100):
    folder = os.path.join(top, "folder-%03d" % d)
    os.mkdir(folder)
    os.setxattr(folder, "user._trk/pinfo_le", header + d.to_bytes(8, "little"))
    for f in range(100):
        path = os.path.join(folder, "file-%03d" % f)
        with open(path, "wb") as out:
            out.write(b"x" * (f * 37 % 4000))
        os.setxattr(path, "user._trk/pinfo_le", header + f.to_bytes(8, "little"))
        os.setxattr(path, "user.BEOS:TYPE", b"BeAtSMIM" + b"text/plain\0")
chunk = os.urandom(1 << 20)
for n in range(3):
    with open(os.path.join(top, "large-%d" % n), "wb") as out:
        for _ in range(50):
            out.write(chunk)
PY
sync

# Best of three; each run starts from a clean target.
best() {
    best_ms=
    for run in 1 2 3; do
        rm -rf "$work/out"
        start=$(date +%s%N)
        "$@"
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best_ms" ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms; fi
    done
    echo "$best_ms"
}

cp_ms=$(best cp -a "$src" "$work/out")
rm -rf "$work/cp"; mv "$work/out" "$work/cp"
ca_ms=$(best "$copyattr" -d -r "$src" "$work/out")
mv "$work/out" "$work/ca"

dump() { (cd "$1" && getfattr -R -P -d -m '^user\.' -e hex . | sort); }
agree=yes
diff -r "$work/cp" "$work/ca" >/dev/null || agree=no
[ "$(dump "$src")" = "$(dump "$work/ca")" ] || agree=no
[ "$(dump "$work/cp")" = "$(dump "$work/ca")" ] || agree=no

echo "copy of 10,000 files x 2 attributes + 3 x 50 MB (best of 3)"
printf '  copyattr -d -r   %6d ms\n' "$ca_ms"
printf '  cp -a            %6d ms\n' "$cp_ms"
awk -v a="$ca_ms" -v b="$cp_ms" 'BEGIN { r = a / b; printf "  ratio            %6.2fx (target <= 1.00x)%s\n", r, (r > 1.00 ? "   MISSED" : "") }'
echo "  copies agree (diff -r, getfattr dumps): $agree"
[ "$agree" = yes ]
