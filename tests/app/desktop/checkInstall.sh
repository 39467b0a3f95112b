#!/usr/bin/env bash
# The program as a distribution installs it: `cmake --install` into an empty
# prefix; the launcher and the description for software centres pass their
# validators, the manual page renders without a warning, every icon is there
# at every size; installed into an empty data folder, the desktop's own tools
# name the launcher as the handler of "hfquilo:" links and of notebook files,
# and know notebook files by name and by their first bytes; the thumbnailer
# of notebook files is installed lean; and the installed program starts
# with an empty home on the X server it is given (its first start shows the
# help notebook, which it finds in the prefix),
# answers its command line, and ends on the terminate signal.
# Usage: checkInstall.sh BUILD_FOLDER
set -euo pipefail
build=$1

work=$(mktemp -d)
program_pid=
finish() {
    if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
desktop-file-validate "$share/applications/com.harrowfen.quilo.desktop"
appstreamcli validate --no-net "$share/metainfo/com.harrowfen.quilo.metainfo.xml" >/dev/null \
    || appstreamcli validate --no-net "$share/metainfo/com.harrowfen.quilo.metainfo.xml" >&2 \
    || fail "the description for software centres is not valid"
warnings=$(groff -man -ww -z "$share/man/man1/quilo.1" 2>&1)
[ -z "$warnings" ] || fail "the manual page: $warnings"
for icon in apps/com.harrowfen.quilo mimetypes/application-x-hfquilo-notebook; do
    [ -f "$share/icons/hicolor/scalable/$icon.svg" ] || fail "no scalable $icon"
    for size in 16 22 24 32 48 64 128 256; do
        made=$(identify -format '%m %wx%h' "$share/icons/hicolor/${size}x${size}/$icon.png" 2>/dev/null) || made=none
        [ "$made" = "PNG ${size}x${size}" ] || fail "$icon at $size: $made"
    done
done
[ -f "$share/quilo/Help.HFquilo3" ] || fail "no help notebook"
# The thumbnailer of notebook files: its entry names the installed program,
# which links none of the desktop's services.
entry=$share/thumbnailers/com.harrowfen.quilo.thumbnailer
grep -qx "Exec=\"$prefix/bin/quilo-thumbnailer\" %s %i %o" "$entry" || fail "the thumbnailer entry: $(cat "$entry")"
grep -qx 'MimeType=application/x-hfquilo-notebook;' "$entry" || fail "the thumbnailer's type: $(cat "$entry")"
[ -x "$prefix/bin/quilo-thumbnailer" ] || fail "no thumbnailer program"
linked=$(readelf -d "$prefix/bin/quilo-thumbnailer" | grep NEEDED)
if grep -qiE 'keychain|enchant|DBus|Widgets|xcb|Multimedia|poppler' <<<"$linked"; then
    fail "the thumbnailer links more than it needs: $linked"
fi

home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$share XDG_DATA_DIRS=$share \
    XDG_CACHE_HOME=$home/cache XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$work/runtime
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
update-desktop-database "$share/applications"
update-mime-database "$share/mime"
handler=$(xdg-mime query default x-scheme-handler/hfquilo)
[ "$handler" = com.harrowfen.quilo.desktop ] || fail "the link handler is '$handler'"
handler=$(xdg-mime query default application/x-hfquilo-notebook)
[ "$handler" = com.harrowfen.quilo.desktop ] || fail "the notebook handler is '$handler'"
grep -qx 'application/x-hfquilo-notebook:\*\.hfquilo3' "$share/mime/globs" || fail "no glob for notebook files"
grep -q 'application/x-hfquilo-notebook' "$share/mime/magic" || fail "no magic for notebook files"
grep -qx 'application/x-hfquilo-notebook:application-x-hfquilo-notebook' "$share/mime/icons" \
    || fail "no icon for notebook files"

# The installed program. A sanitized build keeps a little memory of the X
# client libraries to the end; that is not the program's.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' > "$work/leaks.supp"
export LSAN_OPTIONS=suppressions=$work/leaks.supp QT_QPA_PLATFORM=xcb
"$prefix/bin/quilo" --help | grep -q '^Usage: ' || fail "no usage from --help"
if "$prefix/bin/quilo" sftp://host/x 2>"$work/refused"; then fail "a remote URL was taken"; fi
grep -q 'sftp://host/x' "$work/refused" || fail "no message for a remote URL: $(cat "$work/refused")"

"$prefix/bin/quilo" &
program_pid=$!
for _ in $(seq 600); do
    if xdotool search --onlyvisible --pid "$program_pid" --name '^Help' >/dev/null 2>&1; then break; fi
    kill -0 "$program_pid" 2>/dev/null || fail "the installed program ended at its start"
    sleep 0.1
done
xdotool search --onlyvisible --pid "$program_pid" --name '^Help' >/dev/null || fail "no window of the help notebook"
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the installed program ended with $status"
echo "installed, validated and started"
