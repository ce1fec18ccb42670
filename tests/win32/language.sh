#!/usr/bin/env bash
# The Win32 face in the language of the user, under Wine on the virtual
# display the windows-display tests get:
#   language.sh FACE_TESTS_EXE LOCALE      (LOCALE as ru_RU or ja_JP)
# Wine takes the user's UI language and the code page for programs that are
# not Unicode from the Linux locale; the locale is compiled into a folder of
# the test's own, so that the machine needs none installed.
set -euo pipefail

tests=$(realpath "$1")
locale=$2
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: needs a display"
  exit 77
fi
wine=$(command -v wine || echo /usr/lib/wine/wine64)
definitions=$(mktemp -d /tmp/quillbay-locale-XXXXXX)
trap 'rm -rf "$definitions"' EXIT
localedef -i "$locale" -f UTF-8 "$definitions/$locale.UTF-8"
LOCPATH=$definitions LC_ALL=$locale.UTF-8 LANGUAGE= "$wine" "$tests" --gtest_filter='UsersLanguageBar.*:CodePageSettingsBar.*'
