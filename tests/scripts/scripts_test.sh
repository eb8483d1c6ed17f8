#!/usr/bin/env bash
# scripts/db and scripts/test as a careless operator runs them: a port that is no number (or holds a
# command), a build folder with a blank, an unknown argument to reset, a cluster already running on
# another port, and a cluster that scripts/test did not start.
set -u
if [ "$(id -u)" != 0 ]; then
    echo "skipped: the private cluster runs as the postgres user, which needs root here"
    exit 77
fi
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The outer run's settings must not reach the copy.
unset BUILD_DIR FISKEL_PG_PORT

work=$(mktemp -d "${TMPDIR:-/tmp}/fiskel-scripts-XXXXXX")
chmod 755 "$work"
root="$work/check out"
mkdir -p "$root/db/demo"
cp -r "$SRC/scripts" "$root/"
cp -r "$SRC/db/schema" "$SRC/db/packages" "$root/db/"
# Nothing to install or build in the copy: the scripts around them are what is checked.
printf '#!/bin/sh\nexit 0\n' >"$root/scripts/setup"
cp "$root/scripts/setup" "$root/scripts/build"

P1=$((20000 + ($$ % 5000) * 2))
P2=$((P1 + 1))
db() { "$root/scripts/db" "$@"; }
cleanup() {
    FISKEL_PG_PORT=$P1 db stop >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

failed=0
check() {
    if eval "$2"; then
        echo "ok: $1"
    else
        echo "FAILED: $1"
        echo "$out" | sed 's/^/    /'
        failed=1
    fi
}

out=$(FISKEL_PG_PORT='55493$(id>'"$work"'/pwned)' db start 2>&1)
rc=$?
check "a port holding a command is refused before anything runs" \
    '[ $rc -ne 0 ] && [ ! -e "$work/pwned" ] && grep -q "FISKEL_PG_PORT must be a port number" <<<"$out"'
for port in abc 0 65536 "5432 " -1 12a; do
    out=$(FISKEL_PG_PORT=$port db start 2>&1)
    rc=$?
    check "port '$port' is refused" '[ $rc -ne 0 ] && grep -q "from 1 to 65535" <<<"$out"'
done
check "nothing was created by the refused ports" '[ ! -e "$root/build/pgcluster" ]'

out=$(FISKEL_PG_PORT=$P1 db start 2>&1)
rc=$?
check "starts in a build folder whose path holds a blank" '[ $rc -eq 0 ]'
out=$(FISKEL_PG_PORT=$P1 db psql -At -c "SELECT 40 + 2" 2>&1)
check "the socket in that folder answers" '[ "$out" = 42 ]'
out=$(psql "$(head -n 1 "$root/build/db.info")" -At -c "SELECT 1" 2>&1)
check "the connection line it writes reads with the blank" '[ "$out" = 1 ]'
out=$(FISKEL_PG_PORT=$P2 db status 2>&1)
check "status names the port the cluster listens on" 'grep -q "port $P1" <<<"$out"'

out=$(FISKEL_PG_PORT=$P1 db reset --bogus 2>&1)
rc=$?
check "reset with an unknown argument shows the usage and wipes nothing" \
    '[ $rc -eq 2 ] && grep -q "^usage:" <<<"$out" && FISKEL_PG_PORT=$P1 db status >/dev/null'
for args in "start now" "stop --all" "status -v" "bogus"; do
    # shellcheck disable=SC2086
    out=$(FISKEL_PG_PORT=$P1 db $args 2>&1)
    rc=$?
    check "'$args' is refused with the usage" '[ $rc -eq 2 ] && grep -q "^usage:" <<<"$out"'
done
check "the cluster still runs" 'FISKEL_PG_PORT=$P1 db status >/dev/null'

info=$(cat "$root/build/db.info")
out=$(FISKEL_PG_PORT=$P2 db start 2>&1)
rc=$?
check "a start on another port says which port the cluster runs on" \
    '[ $rc -ne 0 ] && grep -q "already running on port $P1" <<<"$out" && [ "$(cat "$root/build/db.info")" = "$info" ]'
out=$(FISKEL_PG_PORT=$P2 "$root/scripts/test" 2>&1)
rc=$?
check "scripts/test on another port fails, keeps the connection line and stops nothing" \
    '[ $rc -ne 0 ] && [ "$(cat "$root/build/db.info")" = "$info" ] && FISKEL_PG_PORT=$P1 db status >/dev/null'
out=$(FISKEL_PG_PORT=$P1 "$root/scripts/test" 2>&1)
rc=$?
check "scripts/test leaves running a cluster it did not start" '[ $rc -eq 0 ] && FISKEL_PG_PORT=$P1 db status >/dev/null'

FISKEL_PG_PORT=$P1 db stop >/dev/null
out=$(FISKEL_PG_PORT=$P1 "$root/scripts/test" 2>&1)
rc=$?
check "scripts/test stops the cluster it started" '[ $rc -eq 0 ] && ! FISKEL_PG_PORT=$P1 db status >/dev/null'

exit $failed
