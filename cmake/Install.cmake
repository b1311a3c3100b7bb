# What `cmake --install` and the Debian package place: the program, its launcher, icons,
# AppStream metainfo and man page, under the usual prefixes.
include(GNUInstallDirs)

install(TARGETS lanye-camera RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules the program opens when first needed (platform/system/OnDemandModule.h).
install(TARGETS lanye-face LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lanye-camera)
install(TARGETS lanye-segment LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lanye-camera)
install(FILES ${CMAKE_SOURCE_DIR}/resources/models/person-segmentation.onnx
    ${CMAKE_SOURCE_DIR}/resources/models/face-landmarks.onnx DESTINATION ${CMAKE_INSTALL_DATADIR}/lanye-camera/models)
install(FILES ${CMAKE_SOURCE_DIR}/resources/lanye-camera.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/example.lanye.camera.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
file(GLOB main_icons ${CMAKE_SOURCE_DIR}/resources/icons/main-*.png)
foreach(icon IN LISTS main_icons)
    string(REGEX MATCH "main-([0-9]+)\\.png$" matched ${icon})
    set(size ${CMAKE_MATCH_1})
    install(FILES ${icon} RENAME lanye-camera.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages go in compressed, as Debian expects them; -n keeps the package reproducible.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/lanye-camera.1.gz)
add_custom_command(OUTPUT ${man_page}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/resources/lanye-camera.1 > ${man_page}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/lanye-camera.1 VERBATIM)
add_custom_target(lanye-camera-man ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package (scripts/package.sh). Library dependencies come from dpkg-shlibdeps;
# what the program loads at run time is named here: GStreamer's plugins for the camera, the
# CJK font, Qt's Wayland platform and Qt's own Chinese texts. LAPACK and BLAS are named too,
# as their packages' shlibs name them: the face module is linked from the static libdlib,
# so they, and not libdlib and its 97 MB of models, are what it needs. The segmentation module
# brings OpenCV's run-time libraries (dnn, imgproc, calib3d, core; not the -dev or contrib
# packages), named too in case the module's dependencies are not scanned.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanye-camera)
set(CPACK_PACKAGE_VENDOR "澜页软件")
set(CPACK_PACKAGE_CONTACT "澜页软件 <support@lanye.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "take a portrait photo with a webcam and cut it to size")
set(CPACK_PACKAGE_DESCRIPTION "A live picture of the first camera; a snapshot opens a cut dialog where a dotted frame is dragged, cut out and saved under a typed name. Texts in Simplified Chinese.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://lanye.example/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, libturbojpeg0, fonts-wqy-microhei, qt6-wayland, qt6-translations-l10n, liblapack3 | liblapack.so.3, libblas3 | libblas.so.3, libopencv-dnn406, libopencv-imgproc406, libopencv-calib3d406, libopencv-core406")
# Cameras that only PipeWire offers (libcamera laptops) show through GStreamer's PipeWire
# plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-pipewire")
set(CPACK_STRIP_FILES ON)
include(CPack)
