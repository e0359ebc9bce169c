#!/usr/bin/env bash
# The manual page kolvane(1) says what `--help` says: every command of the tool has
# its subsection ("kolvane machines set"), and the options of each command's help are
# exactly the options its subsection names (the tool's own ones under OPTIONS). A
# command or an option added to the tool fails this test until the page describes it.
# The page is read as `man` formats it.
#
#   bash tests/tools/man_page_test.sh KOLVANE_BINARY MAN_PAGE
set -euo pipefail
kolvane=${1:?usage: man_page_test.sh KOLVANE_BINARY MAN_PAGE}
page=${2:?usage: man_page_test.sh KOLVANE_BINARY MAN_PAGE}
failures=0
fail() {
  echo "man-page-test: $*" >&2
  failures=$((failures + 1))
}

# The page as text: headings flush left, subsection headings indented by three.
text=$(LC_ALL=C MANWIDTH=200 man --warnings -l "$page" 2>"${TMPDIR:-/tmp}/man-warnings.$$")
if [ -s "${TMPDIR:-/tmp}/man-warnings.$$" ]; then
  fail "man reports problems in $page: $(cat "${TMPDIR:-/tmp}/man-warnings.$$")"
fi
rm -f "${TMPDIR:-/tmp}/man-warnings.$$"

# The body of one section or subsection (heading given), up to the next heading.
section() {
  awk -v heading="$1" '
    $0 == heading { inside = 1; next }
    inside && (/^[A-Z]/ || /^   [^ ]/) { exit }
    inside { print }' <<<"$text"
}
# The options a text names, one a line, sorted; --help is every command's.
options_in() { grep -oE -- '--[a-z][a-z-]*[a-z]' | grep -vx -- '--help' | sort -u || true; }
# The options of a help text's Options: block, where each line starts with its names.
help_options() {
  awk '/^Options:/ { inside = 1; next } inside && /^[^ ]/ { inside = 0 } inside && /^  -/ { print $1 }' |
    tr ',' '\n' | options_in
}
compare() {  # WHAT HELP_OPTIONS PAGE_OPTIONS
  local missing stale
  missing=$(comm -23 <(echo "$2") <(echo "$3") | tr '\n' ' ')
  stale=$(comm -13 <(echo "$2") <(echo "$3") | tr '\n' ' ')
  [ -z "${missing// /}" ] || fail "$1: the page does not describe ${missing% }"
  [ -z "${stale// /}" ] || fail "$1: the page names ${stale% }, which --help does not list"
}

compare "kolvane" "$("$kolvane" --help | help_options)" "$(section OPTIONS | options_in)"

# Every command, depth first, as `kolvane --help` and its commands' helps list them.
commands=()
walk() {  # COMMAND WORDS...
  local sub
  for sub in $("$kolvane" "$@" --help | awk '/^Subcommands:/ { inside = 1; next } inside && !NF { exit } inside { print $1 }'); do
    commands+=("$* $sub")
    walk "$@" "$sub"
  done
}
walk
[ ${#commands[@]} -gt 0 ] || fail "kolvane --help lists no commands"
for command in "${commands[@]}"; do
  command=${command# }
  heading="   kolvane $command"
  # shellcheck disable=SC2086  # the command is words
  help_text=$("$kolvane" $command --help)
  if ! grep -qxF -- "$heading" <<<"$text"; then
    fail "the page has no subsection \"kolvane $command\""
    continue
  fi
  compare "kolvane $command" "$(help_options <<<"$help_text")" "$(section "$heading" | options_in)"
done

# And no subsection for a command the tool does not have.
while IFS= read -r heading; do
  printf '%s\n' "${commands[@]}" | sed 's/^ //' | grep -qxF -- "${heading#   kolvane }" ||
    fail "the page describes \"${heading#   }\", which is not a command of the tool"
done < <(grep -E '^   kolvane( [a-z-]+)+$' <<<"$text")

if [ "$failures" -gt 0 ]; then
  echo "man-page-test: FAILED: docs/kolvane.1 and --help differ in $failures places (above)" >&2
  exit 1
fi
echo "man-page-test: ${#commands[@]} commands, the page and --help agree"
