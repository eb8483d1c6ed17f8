#!/usr/bin/env bash
# The layer check itself: it passes on this checkout, and it fails, naming the file and the line,
# on a copy of frame/ with one planted Qt include (and likewise for libpq and libxlsxwriter, and for a
# plug-in's header, which only plugins/ itself may include).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$root/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! out=$("$check" "$root" 2>&1); then fail "the checkout itself does not pass: $out"; fi

plant() { # plant <file under frame/> <line>: the check must fail naming it
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    cp -r "$root/frame" "$work/tree/frame"
    printf '%s\n' "$2" >>"$work/tree/frame/$1"
    local expected="frame/$1:$(wc -l <"$work/tree/frame/$1"): $2"
    if out=$("$check" "$work/tree" 2>&1); then
        fail "planted '$2' in frame/$1 passed"
    elif ! grep -qxF "$expected" <<<"$out"; then
        fail "planted '$2': expected '$expected' in: $out"
    fi
}
plant C_Form5.cpp '#include <QWidget>'
plant U_Erro.h '#  include "QtWidgets/QLineEdit"'
plant U_Library.cpp '#include <qglobal.h>'
plant U_RotinasBanco.cpp '#include <libpq-fe.h>'
plant U_RotinasTela.cpp '#include <xlsxwriter.h>'
plant U_Library.h '#include "plugins/fiskel/FiskelPlugin.h"'
plant U_RotinasBanco.h '# include <plugins/entrak/EntrakPlugin.h>'

# A plug-in's own files include its headers.
rm -rf "$work/tree"
mkdir -p "$work/tree"
cp -r "$root/frame" "$root/plugins" "$work/tree/"
printf '%s\n' '#include "plugins/entrak/EntrakPlugin.h"' >>"$work/tree/plugins/fiskel/FiskelPlugin.cpp"
if ! out=$("$check" "$work/tree" 2>&1); then fail "a plug-in's include of plugins/ refused: $out"; fi

# Platform headers, and words that only look like Qt's, are no offence.
rm -rf "$work/tree"
mkdir -p "$work/tree"
cp -r "$root/frame" "$work/tree/frame"
printf '%s\n' '#include "platform/ui/Form.h"' '// #include <QWidget> is what the form base hides' \
    '#include "frame/QuadroResumo.h"' >>"$work/tree/frame/C_Form5.cpp"
if ! out=$("$check" "$work/tree" 2>&1); then fail "platform includes refused: $out"; fi

# Wrong arguments get the usage.
if "$check" --bogus >/dev/null 2>&1; then fail "--bogus accepted"; fi
if "$check" "$work/none" >/dev/null 2>&1; then fail "a missing folder accepted"; fi

[ $failures = 0 ] && echo "check-layers: all cases passed"
exit $((failures > 0))
