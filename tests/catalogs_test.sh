#!/usr/bin/env bash
# The catalogs against the code: every text the code marks with tr() or
# trLater() is in po/quillbay.pot and in every catalog of po/LINGUAS, and
# each catalog passes msgfmt --check (its format arguments and header).
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source_dir"

git ls-files 'src/*.cpp' 'src/*.h' >"$work/files" 2>/dev/null || find src -name '*.cpp' -o -name '*.h' >"$work/files"
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=tr --keyword=trLater --no-wrap \
  --files-from="$work/files" --output="$work/code.pot"
status=0
if ! msgcmp --use-untranslated po/quillbay.pot "$work/code.pot" 2>"$work/pot.err"; then
  echo "po/quillbay.pot lacks texts of the code (run tools/update-po.sh):"
  cat "$work/pot.err"
  status=1
fi
while read -r language; do
  if ! msgcmp --use-untranslated "po/$language.po" "$work/code.pot" 2>"$work/$language.err"; then
    echo "po/$language.po lacks texts of the code (run tools/update-po.sh):"
    cat "$work/$language.err"
    status=1
  fi
  msgfmt --check --output-file=/dev/null "po/$language.po" || status=1
done <po/LINGUAS
exit $status
