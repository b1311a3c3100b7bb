#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs, and nothing when they are all present:
#   scripts/deps.sh [--for build|run|test|package|model]... [another package]...
# Without --for it installs what building, running and testing need. It may be run as any
# user: only apt-get is called through sudo.
set -euo pipefail

declare -A purposes=(
    [build]="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
             libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libturbojpeg0-dev libdlib-dev
             liblapack-dev libblas-dev libopencv-dnn-dev libopencv-imgproc-dev libopencv-calib3d-dev
             libeigen3-dev"
    [run]="gstreamer1.0-plugins-base gstreamer1.0-plugins-good libturbojpeg0 fonts-wqy-microhei
           qt6-wayland qt6-translations-l10n liblapack3 libblas3 libopencv-dnn406
           libopencv-imgproc406 libopencv-calib3d406 libopencv-core406"
    # gstreamer1.0-libav: the benchmark (run as a test too) weighs FFmpeg's JPEG decoder.
    # btrfs-progs: a copy-on-write file system for the save tests.
    # libjpeg62-turbo-dev: the camera tests encode frames as TurboJPEG cannot (arithmetic).
    # zlib1g-dev: the picture-file tests write PNG chunks with their checksums.
    [test]="xvfb xauth xdotool gstreamer1.0-libav btrfs-progs libjpeg62-turbo-dev zlib1g-dev"
    [package]="dpkg-dev file desktop-file-utils appstream"
    # Only to regenerate the models (scripts/convert-selfie-segmentation.py,
    # scripts/convert-face-mesh.py).
    [model]="npm python3-flatbuffers python3-numpy python3-onnx"
)

chosen=()
packages=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--for" ]; then
        [ -n "${purposes[${2:-}]:-}" ] || { echo "deps.sh: unknown purpose '${2:-}'" >&2; exit 2; }
        chosen+=("$2")
        shift 2
    else
        packages+=("$1")
        shift
    fi
done
[ ${#chosen[@]} -gt 0 ] || chosen=(build run test)
for purpose in "${chosen[@]}"; do
    # shellcheck disable=SC2206 # the lists are split on white space
    packages+=(${purposes[$purpose]})
done

# A command that another source already installed stands for its Debian package: Debian's npm
# conflicts with the nodejs of NodeSource, which brings npm along.
declare -A provided_by_command=([npm]=npm)

missing=()
for p in "${packages[@]}"; do
    command="${provided_by_command[$p]:-}"
    [ -n "$command" ] && command -v "$command" >/dev/null && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "deps.sh: install as root: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -E '^(lock|partial|auxfiles)$')" ] \
    || ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
    $sudo apt-get update -qq
fi
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
