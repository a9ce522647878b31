#!/bin/sh
# Installs what Trimbrook needs to build, run and test (Debian 12 or newer).
# Runs apt-get as root: directly when started as root, else through sudo.
set -e
if [ "$(id -u)" -eq 0 ]; then AS_ROOT=""; else AS_ROOT="sudo"; fi
$AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get update
$AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  cmake g++ make pkg-config ca-certificates \
  libgtest-dev libbenchmark-dev \
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 qt6-qpa-plugins \
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-alsa \
  libjpeg62-turbo-dev libmpg123-dev libebur128-dev libcue-dev libtag1-dev libcli11-dev nlohmann-json3-dev fonts-wine fonts-dejavu-core \
  python3 python3-jsonschema \
  dpkg-dev file appstream desktop-file-utils man-db groff-base bash-completion \
  lame ffmpeg mpg123 mp3gain python3-mutagen \
  clang libclang-rt-14-dev \
  xvfb xauth xdotool \
  g++-mingw-w64-x86-64 wine64
