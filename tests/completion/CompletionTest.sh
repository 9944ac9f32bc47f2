#!/usr/bin/env bash
# The bash completion of kestrel-admin: what it offers for a table of
# command lines, on a printer-defaults file and a directory of its own; and
# that it knows the same subcommands and global options as the manual page.
# Usage: CompletionTest.sh COMPLETION-SCRIPT MANUAL-PAGE-SOURCE
set -uo pipefail
script=$(realpath "$1") page=$(realpath "$2")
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
every subcommand|kestrel-admin |add afm check connect default discover drivers fetch fonts import-ppd port ports printers remove remove-port rename setup test-page
global options|kestrel-admin --d|--dry-run
global options before a subcommand keep it coming|kestrel-admin --yes rem|remove remove-port
second level of fonts|kestrel-admin fonts |manage update
second level of afm|kestrel-admin afm re|reencode
printer names from the profile|kestrel-admin remove |ColorJet Laser
a commented key is no printer|kestrel-admin default C|ColorJet
printer then port|kestrel-admin connect Laser |lp0 lp1
driver names with spaces come quoted|kestrel-admin add Kestrel\ L|Kestrel\ LaserWriter\ 600
a subcommand's own option|kestrel-admin check --j|--json
test-page's preview option|kestrel-admin test-page Laser --p|--picture --preview
the preview takes a file|kestrel-admin test-page Laser --preview |a.ppd b.PPD c.txt d.afm e.pfb f.pfa sub
the picture takes a file|kestrel-admin --picture c|c.txt
import-ppd: a directory first|kestrel-admin import-ppd |sub
import-ppd: then PPD files, again and again|kestrel-admin import-ppd sub a.ppd |a.ppd b.PPD sub
afm normalize: AFM files|kestrel-admin afm normalize |d.afm sub
afm reencode: the AFM file, then the font file|kestrel-admin afm reencode d.afm |e.pfb f.pfa sub
nothing after the last argument|kestrel-admin default Laser |
nothing for a subcommand without arguments|kestrel-admin discover |
TABLE

# The manual page's subcommands (the tags of its SUBCOMMANDS section) and
# global options against the completion's.
from_page() {
  awk -v section="$1" '
    /^\.SH / { inside = ($0 ~ section) ; next }
    inside && prev == ".TP" {
      line = $0; macro = line; sub(/ .*/, "", macro); sub(/^\.[A-Z]+ /, "", line)
      if (line ~ /^"/) { sub(/^"/, "", line); sub(/".*/, "", line) }
      else if (macro != ".B") sub(/ .*/, "", line)
      gsub(/\\-/, "-", line); print line
    }
    { prev = $0 }' "$page" | sort | tr '\n' ' ' | sed 's/ $//'
}
from_completion=$(printf '%s\n' "${!_kestrel_admin_commands[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
from_manual=$(from_page SUBCOMMANDS)
if [ "$from_manual" = "$from_completion" ]; then
  echo "ok: the manual page and the completion know the same subcommands"
else
  echo "FAIL: subcommands: manual page '$from_manual', completion '$from_completion'"
  failures=$((failures + 1))
fi
options_page=$(from_page OPTIONS | tr ' ' '\n' | grep -- '^--' | sed 's/,$//' | sort | tr '\n' ' ' | sed 's/ $//')
options_completion=$(tr ' ' '\n' <<<"$_kestrel_admin_global_options" | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$options_page" = "$options_completion" ]; then
  echo "ok: the manual page and the completion know the same options"
else
  echo "FAIL: options: manual page '$options_page', completion '$options_completion'"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all completion cases passed"
