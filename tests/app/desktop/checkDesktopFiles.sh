#!/usr/bin/env bash
# The desktop files as an installation puts them: the launcher passes
# desktop-file-validate, and once they are installed into an empty data
# folder the desktop's own tools name the launcher as the handler of
# "hfquilo:" links and of notebook files, and know notebook files by name
# and by their first bytes.
# Usage: checkDesktopFiles.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build=$1
source=$2

desktop-file-validate "$source/app/Resources/desktop/com.harrowfen.quilo.desktop"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cmake --install "$build" --component desktop --prefix "$home/prefix" >/dev/null
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/prefix/share XDG_DATA_DIRS=$home/prefix/share
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
update-desktop-database "$XDG_DATA_HOME/applications"
update-mime-database "$XDG_DATA_HOME/mime"

fail() { echo "FAILED: $*" >&2; exit 1; }

handler=$(xdg-mime query default x-scheme-handler/hfquilo)
[ "$handler" = com.harrowfen.quilo.desktop ] || fail "the link handler is '$handler'"
handler=$(xdg-mime query default application/x-hfquilo-notebook)
[ "$handler" = com.harrowfen.quilo.desktop ] || fail "the notebook handler is '$handler'"
grep -qx 'application/x-hfquilo-notebook:\*\.hfquilo3' "$XDG_DATA_HOME/mime/globs" || fail "no glob for notebook files"
grep -q 'application/x-hfquilo-notebook' "$XDG_DATA_HOME/mime/magic" || fail "no magic for notebook files"
[ -f "$XDG_DATA_HOME/icons/hicolor/scalable/apps/com.harrowfen.quilo.svg" ] || fail "no icon"
echo "desktop files installed and found"
