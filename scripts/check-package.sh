#!/usr/bin/env bash
# Builds the Debian package and checks it: unpacked into a temporary root, it holds the
# program, its face and segmentation modules and the networks, launcher, icons, metainfo and
# man page; the launcher and metainfo validate; its dependencies resolve on this machine's
# Debian and leave out libdlib; the face module's LAPACK and BLAS resolve and OpenCV is the
# segmentation module's alone: the program itself loads none of them; the program answers
# --help and --version without a display.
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
module="usr/lib/$multiarch/lanye-camera/liblanye-face.so"
segment_module="usr/lib/$multiarch/lanye-camera/liblanye-segment.so"
model="usr/share/lanye-camera/models/person-segmentation.onnx"
face_model="usr/share/lanye-camera/models/face-landmarks.onnx"
expected=(
    usr/bin/lanye-camera
    "$module"
    "$segment_module"
    "$model"
    "$face_model"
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
    libopencv-calib3d406 libopencv-core406; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# The face detector is linked in from the static libdlib: neither the library nor its models
# are needed.
! grep -q libdlib <<<"$depends" || fail "Depends names libdlib: $depends"
! ldd "$root/usr/bin/lanye-camera" | grep -q libdlib || fail "the program loads libdlib"
# The face detector's libraries are the module's, opened only when a photo size is chosen.
! ldd "$root/usr/bin/lanye-camera" | grep -Eq 'liblapack|libblas|libgfortran' \
    || fail "the program itself loads LAPACK or BLAS"
module_needs=$(readelf -d "$root/$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
module_libraries=$(ldd "$root/$module")
for needed in liblapack.so.3 libblas.so.3; do
    grep -Eq "^\s*$needed => /" <<<"$module_libraries" || fail "the face module's $needed does not resolve: $module_libraries"
done
! grep -q 'not found' <<<"$module_libraries" || fail "the face module's libraries do not resolve: $module_libraries"
! grep -q libdlib <<<"$module_needs" || fail "the face module needs libdlib"
apt-get install -s -qq "./$deb" >/dev/null || fail "its dependencies do not resolve with apt"

# OpenCV costs the program nothing until the module is opened; the module finds it.
! ldd "$root/usr/bin/lanye-camera" | grep -q libopencv || fail "the program itself loads OpenCV"
if [ -f "$root/$segment_module" ]; then
    segment_libraries=$(ldd "$root/$segment_module")
    ! grep -q "not found" <<<"$segment_libraries" || fail "the segmentation module's libraries: $segment_libraries"
    grep -q libopencv_dnn <<<"$segment_libraries" || fail "the segmentation module does not load OpenCV's dnn"
fi
cmp -s "$root/$model" resources/models/person-segmentation.onnx || fail "/$model is not the committed network"
cmp -s "$root/$face_model" resources/models/face-landmarks.onnx || fail "/$face_model is not the committed network"

for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/lanye-camera" "$option") \
        || fail "lanye-camera $option failed without a display"
    [ -n "$out" ] || fail "lanye-camera $option printed nothing"
done

[ $failed -eq 0 ] || exit 1
echo "package: $(basename "$deb") checked"
