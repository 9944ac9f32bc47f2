#!/usr/bin/env bash
# The bash completion of kestrel-admin: what it offers for a table of
# command lines, on a printer-defaults file and a directory of its own; and
# that it, the manual page and the program itself know the same
# subcommands, each with the same options, and the same options of the
# dialog.
# Usage: CompletionTest.sh COMPLETION-SCRIPT MANUAL-PAGE-SOURCE PROGRAM
set -uo pipefail
script=$(realpath "$1") page=$(realpath "$2") program=$(realpath "$3")
fixture=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-completion.XXXXXX")
trap 'rm -rf "$fixture"' EXIT
failures=0

mkdir -p "$fixture/xprinter" "$fixture/home" "$fixture/files/sub"
cat >"$fixture/xprinter/Xpdefaults" <<'INI'
[devices]
Laser=KESTREL_LASER PostScript,lp0
ColorJet=KESTREL_COLOR PostScript,lp1
; Commented=out
[ports]
lp0=lp -d lp0
lp1=lp -d lp1
[other-devices]
Kestrel ColorJet 2400=KESTREL_COLOR PostScript,default_queue
Kestrel LaserWriter 600=KESTREL_LASER PostScript,default_queue
INI
touch "$fixture/files/"{a.ppd,b.PPD,c.txt,d.afm,e.pfb,f.pfa}
export HOME=$fixture/home XPPATH=$fixture/xprinter
cd "$fixture/files" || exit 1

# shellcheck source=/dev/null
source "$script" || { echo "FAIL: cannot read $script"; exit 1; }

# What the completion offers for LINE (the word under the cursor is the
# last one, empty after a trailing space), sorted, one line.
# Words are split at spaces; "\ " stays inside a word, as typed.
offers() {
  read -r -a COMP_WORDS <<<"${1//\\ /$'\x01'}"
  COMP_WORDS=("${COMP_WORDS[@]//$'\x01'/\\ }")
  [[ $1 == *" " && $1 != *"\\ " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kestrel_admin
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

# what | command line | everything offered, sorted
while IFS='|' read -r what line expected; do
  got=$(offers "$line")
  if [ "$got" = "$expected" ]; then
    echo "ok: $what"
  else
    echo "FAIL: $what: '$line' offers '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
done <<'TABLE'
subcommands by their first letters|kestrel-admin re|remove remove-port rename
every subcommand|kestrel-admin |add afm check connect default discover drivers fax-settings fetch fonts import-ppd port ports printers queue-settings remove remove-port rename setup test-page
the dialog's options|kestrel-admin --|--advanced --help --list --picture
after the dialog's options no subcommand|kestrel-admin --advanced |
second level of fonts|kestrel-admin fonts |manage update
second level of afm|kestrel-admin afm re|reencode
printer names from the profile|kestrel-admin remove |ColorJet Laser
a commented key is no printer|kestrel-admin default C|ColorJet
printer then port|kestrel-admin connect Laser |lp0 lp1
driver names with spaces come quoted|kestrel-admin add Kestrel\ L|Kestrel\ LaserWriter\ 600
a listing's options|kestrel-admin check --|--help --json
a writing command's options|kestrel-admin remove Laser --|--dry-run --help --no --yes
test-page's options|kestrel-admin test-page Laser --|--help --no --preview --yes
the preview takes a file|kestrel-admin test-page Laser --preview |a.ppd b.PPD c.txt d.afm e.pfb f.pfa sub
the picture takes a file|kestrel-admin --picture c|c.txt
import-ppd: a directory first|kestrel-admin import-ppd |sub
import-ppd: then PPD files, again and again|kestrel-admin import-ppd sub a.ppd |a.ppd b.PPD sub
options do not count as arguments|kestrel-admin import-ppd --dry-run sub |a.ppd b.PPD sub
afm normalize: AFM files|kestrel-admin afm normalize |d.afm sub
afm reencode: the AFM file, then the font file|kestrel-admin afm reencode d.afm |e.pfb f.pfa sub
nothing after the last argument|kestrel-admin default Laser |
nothing for a subcommand without arguments|kestrel-admin discover |
nothing for an unknown subcommand|kestrel-admin frobnicate |
TABLE

# "subcommand|its options, sorted" per line, sorted, from each of the three.
sorted_options() { grep -oE -- '--[a-z][a-z-]*' | grep -vx -- '--help' | sort -u | tr '\n' ' ' | sed 's/ $//'; }
from_completion() {
  local key
  for key in "${!_kestrel_admin_commands[@]}"; do
    echo "$key|$(sorted_options <<<"${_kestrel_admin_commands[$key]}")"
  done | sort
}
# The manual page's subcommand entries: the tags of its SUBCOMMANDS section.
from_manual() {
  awk '/^\.SH / { inside = ($0 == ".SH SUBCOMMANDS"); next }
       inside && prev == ".TP" { print }
       { prev = $0 }' "$page" | sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' |
  while read -r line; do
    name=$(grep -oE '^[a-z-]+( [a-z-]+)?' <<<"$line")
    [[ $name == *" "* && ${name#* } == -* ]] && name=${name%% *}
    echo "$name|$(sorted_options <<<"$line")"
  done | sort
}
# The program's: the commands its --help lists, each with the options of
# the usage line its COMMAND --help prints.
from_program() {
  env XPPATH=$XPPATH "$program" --help | awk '/^Commands/ { inside = 1; next } inside && /^$/ { exit } inside' |
  grep -E '^  [a-z]' | sed 's/^  //' |
  while read -r line; do
    name=$(grep -oE '^[a-z-]+( [a-z][a-z-]*)?' <<<"$line")
    [[ -n ${_kestrel_admin_commands[$name]+set} ]] || [[ $name != *" "* ]] || name=${name%% *}
    # shellcheck disable=SC2086
    echo "$name|$(env XPPATH=$XPPATH "$program" $name --help | head -n 1 | sorted_options)"
  done | sort
}
compare() {
  local what=$1 left=$2 right=$3
  if [ "$left" = "$right" ]; then
    echo "ok: $what"
  else
    echo "FAIL: $what:"
    diff <(echo "$left") <(echo "$right") | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}
completion=$(from_completion)
compare "the manual page has every subcommand of the completion, with the same options" "$(from_manual)" "$completion"
compare "the program has every subcommand of the completion, with the same options" "$(from_program)" "$completion"

dialog_options() { grep -oE -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ' | sed 's/ $//'; }
options_page=$(awk '/^\.SH / { inside = ($0 == ".SH OPTIONS"); next } inside && prev == ".TP" { print } { prev = $0 }' \
               "$page" | sed 's/\\-/-/g' | dialog_options)
options_program=$(env XPPATH=$XPPATH "$program" --help | awk '/^Options:/ { inside = 1; next } inside && /^$/ { exit } inside' |
                  grep -E '^  --' | dialog_options)
compare "the manual page has the dialog's options of the completion" "$options_page" \
        "$(dialog_options <<<"$_kestrel_admin_options")"
compare "the program has the dialog's options of the completion" "$options_program" \
        "$(dialog_options <<<"$_kestrel_admin_options")"

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all completion cases passed"
