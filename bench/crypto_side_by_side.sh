#!/bin/sh
# The app's sealing and P-256 figures set against `openssl speed` on the same machine in the same run,
# a few times over, as ratios: absolute times drift on a shared machine, ratios taken together do not.
#   bench/crypto_side_by_side.sh [build dir] [runs]
set -eu
build=${1:-build}
runs=${2:-3}
bench="$build/bench/sealing_bench"
[ -x "$bench" ] || { echo "no $bench: build the sealing_bench target first" >&2; exit 1; }
i=1
while [ "$i" -le "$runs" ]; do
  ours=$("$bench" --benchmark_filter='sealOpenIntoReused|envelopeSealOpen|signP256|verifyP256' \
    --benchmark_format=csv 2>/dev/null | grep '^"')
  gcm=$(openssl speed -evp aes-256-gcm -bytes 1048576 -seconds 1 2>/dev/null | awk '/^AES-256-GCM/ {print $2}')
  ecdsa=$(openssl speed -seconds 1 ecdsap256 2>/dev/null | awk '/nistp256/ {print $(NF-1), $NF}')
  echo "$ours" | awk -F, -v gcm="$gcm" -v ecdsa="$ecdsa" -v run="$i" '
    BEGIN { split(ecdsa, e, " "); sub(/k$/, "", gcm); opensslSealOpen = 2 * 1048576 / (gcm * 1000) * 1e9;
            opensslSign = 1e9 / e[1]; opensslVerify = 1e9 / e[2] }
    { name = $1; gsub(/"/, "", name); ns = $3 }
    name == "sealOpenIntoReused" { printf "run %d  seal+open 1 MiB into reused buffers %.0f us, openssl %.0f us: %.0f%%\n", run, ns / 1000, opensslSealOpen / 1000, 100 * opensslSealOpen / ns }
    name == "envelopeSealOpen" { printf "run %d  envelope seal+open 1 MiB (fresh output) %.0f us: %.0f%% of openssl\n", run, ns / 1000, 100 * opensslSealOpen / ns }
    name == "signP256" { printf "run %d  P-256 sign %.1f us, openssl %.1f us: %.0f%%\n", run, ns / 1000, opensslSign / 1000, 100 * opensslSign / ns }
    name == "verifyP256" { printf "run %d  P-256 verify %.1f us, openssl %.1f us: %.0f%%\n", run, ns / 1000, opensslVerify / 1000, 100 * opensslVerify / ns }'
  i=$((i + 1))
done
