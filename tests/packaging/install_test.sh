#!/usr/bin/env bash
# Installs the build into a new prefix and as a Debian package into a scratch root, and checks
# that what a user runs works from there: the three programs, the help pages they find, the
# desktop entries and metainfo (validated), the manual page of every command, bash completion.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_file() { [ -f "$1" ] || fail "missing $1"; }

# The installed tree, wherever its prefix: programs, help, desktop files. $1 the prefix.
check_tree() {
  local root=$1
  for p in parvox ParvoxManager ParvoxMobile; do
    [ -x "$root/bin/$p" ] || fail "missing program $root/bin/$p"
  done
  expect_file "$root/share/parvox/help/guide.html"
  expect_file "$root/share/parvox/help/faq.html"
  expect_file "$root/share/applications/org.example.parvox.Manager.desktop"
  expect_file "$root/share/applications/org.example.parvox.Mobile.desktop"
  expect_file "$root/share/metainfo/org.example.parvox.Manager.metainfo.xml"
  expect_file "$root/share/mime/packages/org.example.parvox.xml"
  for size in 16 24 32 48 64 128 256; do
    for id in Manager Mobile; do
      local icon="$root/share/icons/hicolor/${size}x${size}/apps/org.example.parvox.$id.png"
      expect_file "$icon"
      [ -f "$icon" ] && [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] ||
        fail "$icon is not ${size}x${size}"
    done
  done
  for page in parvox ParvoxManager ParvoxMobile; do
    expect_file "$root/share/man/man1/$page.1.gz"
  done
  expect_file "$root/share/bash-completion/completions/parvox"
}

# The programs work from the installed files: a phone seeded, backed up and imported.
check_programs() {
  local bin=$1 data=$work/data-$2
  mkdir -p "$data"
  local p
  for p in parvox ParvoxManager ParvoxMobile; do
    grep -qx "$p [0-9.]*" <<<"$("$bin/$p" --version)" || fail "$bin/$p --version"
  done
  "$bin/parvox" phone --store "$data/phone.smsstore" seed --messages 40 >/dev/null &&
    "$bin/parvox" phone --store "$data/phone.smsstore" backup "$data/phone.bak" >/dev/null &&
    [ "$("$bin/parvox" --db "$data/db.smsdb" import "$data/phone.bak")" = \
      "Import Succeeded. 40 messages added, 0 already stored." ] ||
    fail "$bin/parvox: seed, backup and import"
  grep -q "^  Inbox(" <<<"$("$bin/parvox" --db "$data/db.smsdb" tree)" || fail "$bin/parvox tree"

  # Without --db and --store the files live in the user's data folder, made on first use,
  # wherever the program is installed; PARVOX_DB names another database.
  local home=$work/home-$2
  mkdir -p "$home"
  (
    export HOME=$home
    unset XDG_DATA_HOME PARVOX_DB PARVOX_STORE
    "$bin/parvox" phone seed --messages 5 >/dev/null &&
      "$bin/parvox" phone backup "$data/default.bak" >/dev/null &&
      "$bin/parvox" import "$data/default.bak" >/dev/null
  ) || fail "$bin/parvox without --db and --store"
  [ -f "$home/.local/share/parvox/db.smsdb" ] && [ -f "$home/.local/share/parvox/phone.smsstore" ] ||
    fail "$bin/parvox did not keep its files in $home/.local/share/parvox/"
  [ "$(stat -c %a "$home/.local/share/parvox")" = 700 ] || fail "the data folder is not private"
  [ -z "$(find "$bin" -name '*.sms*')" ] || fail "$bin/parvox wrote beside itself"
  HOME=$home PARVOX_DB=$data/env.smsdb "$bin/parvox" tree >/dev/null && [ -f "$data/env.smsdb" ] ||
    fail "$bin/parvox ignores PARVOX_DB"
}

echo "== cmake --install into a new prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check_tree "$prefix"
check_programs "$prefix/bin" prefix

echo "== the Debian package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/parvox_*.deb)
root=$work/root
dpkg -x "$deb" "$root"
check_tree "$root/usr"
check_programs "$root/usr/bin" deb
# Nothing of the build tree: no build paths in the package's file names, and the programs are
# stripped.
grep -qF "$build" <<<"$(dpkg -c "$deb")" && fail "the package holds build-tree paths"
for p in parvox ParvoxManager ParvoxMobile; do
  grep -q "not stripped" <<<"$(file "$root/usr/bin/$p")" && fail "$p is not stripped"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsqlite3 libqt6widgets6 libexpat1 libre2; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

echo "== desktop entries, metainfo, MIME type"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml >/dev/null ||
  fail "appstreamcli validate"
xmllint --noout "$root/usr/share/mime/packages/org.example.parvox.xml" || fail "MIME XML"
grep -q "^MimeType=application/x-parvox-transfer;" \
  "$root/usr/share/applications/org.example.parvox.Manager.desktop" || fail "Manager MimeType"

echo "== manual pages"
manual=$(MANWIDTH=100 man -l "$root/usr/share/man/man1/parvox.1.gz" 2>/dev/null | col -b)
help=$("$root/usr/bin/parvox" --help)
commands=$(sed -n '/^Commands:/,/^$/p' <<<"$help" | grep -E '^  [a-z]' | awk '{print $1}')
[ -n "$commands" ] || fail "no commands in parvox --help"
for c in $commands; do
  grep -q "^   $c\b" <<<"$manual" || fail "parvox(1) lacks the command $c"
done
for c in seed backup restore list dump; do
  grep -q "^   phone $c\b" <<<"$manual" || fail "parvox(1) lacks phone $c"
done
for c in $commands; do
  for option in $(grep -o '^  --[a-z-]*' <<<"$("$root/usr/bin/parvox" "$c" --help)"); do
    grep -q -- "$option" <<<"$manual" || fail "parvox(1) lacks $c $option"
  done
done
for page in ParvoxManager ParvoxMobile; do
  text=$(man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null | col -b)
  grep -q -- "--version" <<<"$text" || fail "$page(1) lacks --version"
done

echo "== bash completion"
mkdir -p "$work/files" && touch "$work/files/BAK_20090501_1030.bak"
completions=$(cd "$work/files" && bash -c '
  source "$1"
  complete_line() {
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); _parvox
    echo "$*|${COMPREPLY[*]}"
  }
  complete_line parvox ""
  complete_line parvox de
  complete_line parvox --db x.smsdb pa
  complete_line parvox page --folder S
  complete_line parvox page --folder sent
  complete_line parvox page --folder "Sent\\ I"
  complete_line parvox help ex
  complete_line parvox export --format c
  complete_line parvox phone --store s.smsstore re
  complete_line parvox import BAK
  complete_line parvox import --f
  complete_line parvox attachments --s
  complete_line parvox check --
' _ "$root/usr/share/bash-completion/completions/parvox")
expect_completion() {
  grep -qxF "$1|$2" <<<"$completions" || fail "completing '$1' gave '$(grep -F "$1|" <<<"$completions")', not '$2'"
}
expect_completion "parvox " "verify dump import export delete-all tree page search delete-contact delete edit attachments check phone help"
expect_completion "parvox de" "delete-all delete-contact delete"
expect_completion "parvox --db x.smsdb pa" "page"
expect_completion "parvox page --folder S" "Sent\\ Items Sentedbox"
expect_completion "parvox page --folder sent" "Sent\\ Items Sentedbox"
expect_completion "parvox page --folder Sent\\ I" "Sent\\ Items"
expect_completion "parvox help ex" "export"
expect_completion "parvox export --format c" "csv"
expect_completion "parvox phone --store s.smsstore re" "restore"
expect_completion "parvox import BAK" "BAK_20090501_1030.bak"
expect_completion "parvox import --f" "--format"
expect_completion "parvox attachments --s" "--save"
expect_completion "parvox check --" "--help --repair"

if command -v lintian >/dev/null; then
  echo "== lintian"
  errors=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep "^E:" || true)
  [ -z "$errors" ] || fail "lintian: $errors"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all installed files work"
