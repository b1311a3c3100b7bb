#!/usr/bin/env bash
# Builds the Debian package and checks it: unpacked into a temporary root, it holds the
# program, launcher, icons, metainfo and man page, the segmentation module and its network;
# the launcher and metainfo validate; its dependencies resolve on this machine's Debian and
# leave out libdlib; OpenCV is the module's alone; the program answers --help and --version
# without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package.sh >/dev/null
deb=$(ls build-deb/lanye-camera_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

failed=0
fail() { echo "package: $*" >&2; failed=1; }

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
module="usr/lib/$multiarch/lanye-camera/liblanye-segment.so"
model="usr/share/lanye-camera/models/person-segmentation.onnx"
expected=(
    usr/bin/lanye-camera
    "$module"
    "$model"
    usr/share/applications/lanye-camera.desktop
    usr/share/metainfo/example.lanye.camera.metainfo.xml
    usr/share/man/man1/lanye-camera.1.gz
)
for size in 16 24 32 48 64 72 96 128; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/lanye-camera.png")
done
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "missing /$file"
done
[ -x "$root/usr/bin/lanye-camera" ] || fail "/usr/bin/lanye-camera is not executable"
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

desktop="$root/usr/share/applications/lanye-camera.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "the launcher's icon '$icon' is not installed"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.lanye.camera.metainfo.xml" \
    || fail "appstreamcli validate"
gzip -dc "$root/usr/share/man/man1/lanye-camera.1.gz" | grep -q '^\.TH LANYE-CAMERA 1' || fail "man page"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libgstreamer1.0-0 libgstreamer-plugins-base1.0-0 \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good libturbojpeg0 fonts-wqy-microhei qt6-wayland \
    qt6-translations-l10n liblapack3 libblas3 libopencv-dnn406 libopencv-imgproc406 \
    libopencv-core406; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# The face detector is linked in from the static libdlib: neither the library nor its models
# are needed.
! grep -q libdlib <<<"$depends" || fail "Depends names libdlib: $depends"
! ldd "$root/usr/bin/lanye-camera" | grep -q libdlib || fail "the program loads libdlib"
apt-get install -s -qq "./$deb" >/dev/null || fail "its dependencies do not resolve with apt"

# OpenCV costs the program nothing until the module is opened; the module finds it.
! ldd "$root/usr/bin/lanye-camera" | grep -q libopencv || fail "the program itself loads OpenCV"
if [ -f "$root/$module" ]; then
    module_libraries=$(ldd "$root/$module")
    ! grep -q "not found" <<<"$module_libraries" || fail "the module's libraries: $module_libraries"
    grep -q libopencv_dnn <<<"$module_libraries" || fail "the module does not load OpenCV's dnn"
fi
cmp -s "$root/$model" resources/models/person-segmentation.onnx || fail "/$model is not the committed network"

for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/lanye-camera" "$option") \
        || fail "lanye-camera $option failed without a display"
    [ -n "$out" ] || fail "lanye-camera $option printed nothing"
done

[ $failed -eq 0 ] || exit 1
echo "package: $(basename "$deb") checked"
