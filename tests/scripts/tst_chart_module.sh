#!/usr/bin/env bash
# The chart module and the program: the program starts without Qt Charts, Qt SVG and the
# spreadsheet library, and every symbol the module needs is the program's or a library's
# that the module loads itself, so that loading it with the first chart cannot fail.
#   tst_chart_module.sh <program> <chart module>
set -uo pipefail
program=$1 module=$2
status=0

needed() { objdump -p "$1" | awk '$1 == "NEEDED" {print $2}'; }
for library in libQt6Charts libQt6Svg libxlsxwriter; do
  if needed "$program" | grep -q "^$library"; then
    echo "FAIL: the program loads $library at start"
    status=1
  fi
done
needed "$module" | grep -q '^libQt6Charts' || { echo "FAIL: the module does not load Qt Charts"; status=1; }

# The defined dynamic symbols of files, one name a line (versions cut off).
defined() { nm -D --defined-only "$@" | awk 'NF >= 3 {sub(/@.*/, "", $3); print $3}'; }
libraries=$(ldd "$module" | awk '$2 == "=>" && $3 ~ /^\// {print $3}')
# shellcheck disable=SC2086  # one path a word
provided=$( { defined "$program"; defined $libraries; } | sort -u)
wanted=$(nm -D --undefined-only "$module" | awk '$1 == "U" {sub(/@.*/, "", $2); print $2}' | sort -u)
missing=$(comm -23 <(echo "$wanted") <(echo "$provided"))
if [ -n "$missing" ]; then
  echo "FAIL: the module needs symbols that neither the program nor its libraries have:"
  echo "$missing" | head -20
  status=1
fi
[ "$status" = 0 ] && echo "PASS: $(echo "$wanted" | wc -l) symbols found; Qt Charts comes with the module"
exit $status
