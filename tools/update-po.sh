#!/usr/bin/env bash
# Gathers the bar's texts into po/quillbay.pot and brings every catalog of
# po/LINGUAS up to date with it (new texts untranslated, changed ones fuzzy).
# Each text the bar shows is written in the code as tr("English text").
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files 'src/*.cpp' 'src/*.h' | LC_ALL=C sort >po/POTFILES
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=tr --keyword=trLater --add-comments=Translators: \
  --package-name="Ostra Quillbay" --package-version=1.33 --msgid-bugs-address= \
  --sort-by-file --no-wrap --files-from=po/POTFILES --output=po/quillbay.pot
rm po/POTFILES
while read -r language; do
  if [ -f "po/$language.po" ]; then
    msgmerge --quiet --update --backup=none --no-wrap --sort-by-file "po/$language.po" po/quillbay.pot
  else
    msginit --no-translator --no-wrap --locale="$language.UTF-8" --input=po/quillbay.pot --output-file="po/$language.po"
  fi
done <po/LINGUAS
