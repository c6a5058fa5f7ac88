#!/usr/bin/env bash
# The chain's day on separate PostgreSQL servers: three branches of 8 desks, each branch on
# a server of its own and the head office on a fourth. Starts the four servers (throwaway,
# in a temporary folder), then
#   - once, the chain's day with every fault: the last branch's server stopped for a minute
#     while the other two work on, the head office's server stopped and started, the
#     cross-branch card races; every invariant must hold (exit status 1 otherwise);
#   - KORVANE_BENCH_REPETITIONS times (default 3), one branch's day (the chain's day with one
#     branch, its head office on its own server) and the chain's day of the same guests per
#     branch, both with the head office's restart, no branch stopped: the day's time of the
#     chain against the one branch's, and the settlement's p99 against 50 ms. The guests
#     per branch (default 2000) keep the day long beside the head office's few seconds away.
#
#   bench/bench_chainday.sh                        # build/bin/korvane-venueday
#   KORVANE_BENCH_GUESTS=1000 KORVANE_BENCH_REPETITIONS=5 bench/bench_chainday.sh
#
# KORVANE_BENCH_PORT: the first of four ports (default 55456); KORVANE_BENCH_FSYNC=on keeps
# the servers' flushes (off by default, as the tests' server runs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
day=${KORVANE_VENUEDAY:-$top/build/bin/korvane-venueday}
guests=${KORVANE_BENCH_GUESTS:-2000}
stations=${KORVANE_BENCH_STATIONS:-8}
reps=${KORVANE_BENCH_REPETITIONS:-3}
port0=${KORVANE_BENCH_PORT:-55456}
fsync=${KORVANE_BENCH_FSYNC:-off}
down=${KORVANE_BENCH_BRANCH_DOWN_SECONDS:-60}
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
work=$(mktemp -d -t kvchain.XXXXXX)
as_pg() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
[ "$(id -u)" -eq 0 ] && chown postgres: "$work"
names=(b1 b2 b3 hq)
down_all() {
    for n in "${names[@]}"; do
        [ -d "$work/$n" ] && as_pg "$PGBIN/pg_ctl" -D "$work/$n" -m immediate -w stop >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap down_all EXIT
for i in 0 1 2 3; do
    n=${names[$i]}
    as_pg "$PGBIN/initdb" -D "$work/$n" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$work/$n.initdb.log"
    # The server's own settings in its folder: a plain "pg_ctl start" (the day's, after it
    # stopped the server) brings it back as it was.
    as_pg tee -a "$work/$n/postgresql.conf" >/dev/null <<EOF
port = $((port0 + i))
listen_addresses = '127.0.0.1'
unix_socket_directories = '$work'
max_connections = 200
fsync = $fsync
EOF
    # A port may still be held for a moment by a closed client connection that the kernel
    # gave it to (it lies in the ephemeral range).
    for attempt in 1 2 3 4 5 6; do
        as_pg "$PGBIN/pg_ctl" -D "$work/$n" -l "$work/$n.log" -w start >/dev/null 2>&1 && break
        if [ "$attempt" -eq 6 ]; then
            tail -5 "$work/$n.log" >&2
            exit 1
        fi
        sleep 5
    done
done
export PGUSER=postgres PGHOST=127.0.0.1
server() { echo "127.0.0.1:$((port0 + $1))"; }
hq=(--headoffice-server "$(server 3)" --headoffice-pgdata "$work/hq" --pg-ctl "$PGBIN/pg_ctl")
branches=(--branch-server "$(server 0)" --branch-server "$(server 1)" --branch-server "$(server 2)"
    --branch-pgdata "$work/b1" --branch-pgdata "$work/b2" --branch-pgdata "$work/b3")
common=(--driver postgres --stations "$stations" --guests "$guests" --seed 11 --no-kill)

# Each branch's settlement line (operation, count, p50, p99, max, p50/floor).
branchLines() { grep -E '^==== branch|^settlement  ' "$1"; }
echo "== the chain's day with every fault (branch 3's server stopped for ${down} s)"
if ! "$day" "${common[@]}" --branches 3 "${branches[@]}" "${hq[@]}" \
    --branch-down-seconds "$down" >"$work/faults.txt" 2>&1; then
    cat "$work/faults.txt"
    echo "the chain's day with every fault: VIOLATIONS" >&2
    exit 1
fi
branchLines "$work/faults.txt"
sed -n '/^==== the chain/,$p' "$work/faults.txt" | grep -v '^      SELECT'


wall() { sed -n "s/^setup .*; the day's wall time \([0-9.]*\) s$/\1/p" "$1" | tail -1; }
p99() { sed -n 's/^settlement p99 (worst branch): \([0-9.]*\) ms$/\1/p' "$1"; }
ratios=() p99s=()
for r in $(seq "$reps"); do
    "$day" "${common[@]}" --branches 1 --branch-server "$(server 0)" "${hq[@]}" \
        >"$work/one.$r.txt" 2>&1 || { tail -40 "$work/one.$r.txt"; exit 1; }
    "$day" "${common[@]}" --branches 3 "${branches[@]}" "${hq[@]}" --no-branch-down \
        >"$work/chain.$r.txt" 2>&1 || { tail -40 "$work/chain.$r.txt"; exit 1; }
    one=$(wall "$work/one.$r.txt") chain=$(wall "$work/chain.$r.txt") p=$(p99 "$work/chain.$r.txt")
    echo "repetition $r: one branch's day $one s, the chain's day $chain s, settlement p99 $p ms"
    branchLines "$work/one.$r.txt" | sed 's/^/  one branch: /'
    branchLines "$work/chain.$r.txt" | sed 's/^/  chain: /'
    ratios+=("$(awk -v a="$chain" -v b="$one" 'BEGIN { printf "%.4f", a / b }')")
    p99s+=("$(awk -v a="$p" 'BEGIN { printf "%.4f", a / 50 }')")
done
spread() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "min %.2f / median %.2f / max %.2f", v[1], m, v[NR] }'
}
echo "chain day of 3 branches x $stations stations, the day's time: $(spread "${ratios[@]}") x one branch's day of the same guests over $reps repetitions (goal: <= 1.5)"
echo "chain day settlement p99 (worst branch): $(spread "${p99s[@]}") x 50 ms over $reps repetitions (goal: <= 1.0)"
