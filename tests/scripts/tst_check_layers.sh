#!/usr/bin/env bash
# The layering check on a copy of the sources: the tree as it is passes, and each planted
# fault fails it with its own message.
set -uo pipefail
source_tree="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
# case <name> <expected exit> <expected message or ""> <command planting the fault>
case_() {
  local name="$1" want="$2" message="$3" plant="$4" tree="$work/$1"
  mkdir -p "$tree/scripts"
  cp "$source_tree/scripts/check-layers" "$tree/scripts/"
  cp -r "$source_tree/core" "$source_tree/ui" "$source_tree/quoting" "$source_tree/app" "$tree/"
  (cd "$tree" && eval "$plant")
  local out rc
  out="$(bash "$tree/scripts/check-layers" 2>&1)"
  rc=$?
  if [ "$rc" != "$want" ] || { [ -n "$message" ] && [[ "$out" != *"$message"* ]]; }; then
    echo "FAIL: $name: exit $rc (wanted $want)"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "PASS: $name"
  fi
}

# A declaration put into the class body of "Edit Quote", right after its first line.
in_window() { sed -i "/^class TEditQuoteForm /a\\ $1" quoting/editquote.h; }

case_ "the tree as it is" 0 "" ":"
case_ "ui includes quoting/model" 1 "ui includes more than core" \
  "echo '#include \"quoting/model/Worksheet.h\"' >> ui/Dialogs.cpp"
case_ "ui includes app" 1 "ui includes more than core" "echo '#include \"app/MainWindow.h\"' >> ui/Dialogs.cpp"
case_ "a window hides a public handler" 1 "hiding it" "in_window 'public: void btn_SaveClick();'"
case_ "a window hides a protected method" 1 "hiding it" "in_window 'public: void setQuotes(std::vector<qint64> ids);'"
case_ "a window hides a private method" 1 "hiding it" "in_window 'private: void writeSheet();'"
case_ "a window overrides the virtual one" 0 "" "in_window 'protected: void firstLoaded() override;'"

[ "$failures" = 0 ]
