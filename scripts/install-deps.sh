#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev libx11-dev tzdata
    # a window brought forward on X11 speaks to the window manager through libxcb
    libxcb1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev libminizip-dev
    libcrypt-dev libssl-dev
    libicu-dev
    xdg-utils dbus-daemon
    # the RTF reader's test compares its text with what unrtf reads from the same files
    unrtf
    # the Word reader's test compares its text with what these read from the same .doc files
    antiword catdoc
    clang libclang-rt-14-dev lld
    libxml2-dev libxml2-utils shared-mime-info w3c-sgml-lib
    xvfb xauth
    # The text view's X test types and clicks through the X server.
    xdotool
    # The clipboard's X test reads and writes the X clipboard as another program would.
    xclip
    python3 zip unzip
    fonts-dejavu-core fonts-urw-base35 libfontconfig-dev
    # a face whose space kerns with some capitals, for the layout's test of such text
    fonts-liberation
    qt6-image-formats-plugins libpoppler-qt6-dev libpoppler-cpp-dev
    # Qt's SVG image format plug-in: dropped SVG files become pictures through it
    libqt6svg6
    imagemagick netpbm libtiff-tools libimage-exiftool-perl poppler-utils adwaita-icon-theme
    libsqlite3-dev
    # the installation's test validates the launcher and the description for software
    # centres, renders the manual page, and asks xdg-mime (xdg-utils) for the link handler
    desktop-file-utils appstream groff-base
    # the program's X tests read its windows' class and icon and their stacking order
    x11-utils
    # at run time: Qt's own texts in the user's language, and desktop thumbnailers
    # run in a sandbox (the tests check both)
    qt6-translations-l10n bubblewrap
    # remembered passwords: qtkeychain on the Secret Service; the keychain tests
    # run gnome-keyring on a private bus and check with secret-tool
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring libsecret-tools
    # the recording devices: Qt Multimedia lists microphones through PulseAudio
    # and cameras through GStreamer's video4linux2 provider (plugins-good); the
    # preferences' device test lists the null source of a private pulseaudio
    qt6-multimedia-dev gstreamer1.0-plugins-good pulseaudio
    # playing audio and video notes on GStreamer directly (libav decodes H.264
    # and AAC); the player's tests make their media with gst-launch-1.0 and
    # play into a null sink
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-libav gstreamer1.0-tools
    # recording: AAC from libav's encoder, H.264 pictures from x264 (plugins-ugly)
    gstreamer1.0-plugins-ugly
    # speaking text: Qt TextToSpeech on speech-dispatcher with espeak-ng; the
    # speech test runs a private speech-dispatcher into a null audio sink
    qt6-speech-dev qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
    # spelling: Enchant on the user's dictionaries; the spelling tests check
    # with the English and German hunspell dictionaries, and the benchmark
    # runs hunspell itself beside the background check
    libenchant-2-dev hunspell-en-us hunspell-de-de hunspell
    # the index filter's test indexes notebooks with recoll and finds them by their words
    recollcmd
    # web notes show live pages through Qt WebEngine
    qt6-webengine-dev
    # Qt TextToSpeech's CMake package asks for QmlIntegration, which Debian
    # ships only with the QML development files
    qt6-declarative-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
