#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Idempotent: when everything is present it returns after one dpkg query.
set -euo pipefail

packages=(
  # toolchain
  build-essential clang cmake ninja-build pkg-config ccache lld git
  # Qt 6.4
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-httpserver-dev qt6-multimedia-dev qt6-svg-dev qt6-shadertools-dev
  qt6-qpa-plugins libqt6svg6 libqt6opengl6-dev libgl-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtmultimedia qml6-module-qttest qml6-module-qtcore
  qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel qml6-module-qt5compat-graphicaleffects
  # the custom media server's playback page
  qt6-webengine-dev qml6-module-qtwebengine
  # GStreamer 1.22 with WebRTC
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev libnice-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-nice gstreamer1.0-libav gstreamer1.0-tools gstreamer1.0-plugins-base-apps
  # libraries
  nlohmann-json3-dev libsimdjson-dev qtkeychain-qt6-dev libsecret-1-0 libqrencode-dev libzip-dev libicu-dev
  libgtest-dev libbenchmark-dev
  # test and run-time tools
  dbus gnome-keyring libsecret-tools iproute2 util-linux xvfb xauth zbar-tools unzip openssl xdotool xclip
  chromium chromium-driver python3 python3-zeroconf tzdata
  # a real sound server for the tests that play sound (a null sink whose monitor the tests record)
  pulseaudio pulseaudio-utils
  # the desktop entry of the app's link scheme: validated by the tests, registered by the install step and run.sh
  desktop-file-utils xdg-utils
  # fonts for the scripts of all 71 interface languages: DejaVu (Latin, Greek, Cyrillic, Armenian, Georgian, Hebrew),
  # Noto UI (Arabic, Indic, Thai, Lao, Khmer, Myanmar, Sinhala), Abyssinica (Ethiopic), Noto CJK (Chinese, Japanese, Korean)
  fonts-dejavu-core fonts-noto-ui-core fonts-sil-abyssinica fonts-noto-cjk
)

# One query for all of them: a package dpkg has never heard of prints nothing and so counts as missing.
declare -A installed=()
while read -r pkg state; do
  if [[ "$state" == "install ok installed" ]]; then installed[${pkg%%:*}]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for pkg in "${packages[@]}"; do
  [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
