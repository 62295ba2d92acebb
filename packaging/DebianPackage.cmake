# `cpack` in the build folder makes tiltrix-suite_<version>_<arch>.deb with prefix /usr.
set(TILTRIX_PACKAGE_MAINTAINER "Tiltrix suite developers <maintainers@tiltrix.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tiltrix-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tiltrix)
set(CPACK_PACKAGE_CONTACT ${TILTRIX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tools for Tiltrix and Pointrix USB acceleration-sensor modules")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Desktop and command-line tools that find, configure and program Tiltrix and Pointrix\n"
       "modules over USB HID, with a udev rule that gives the user at the seat access to the\n"
       "modules without root.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_VERBATIM_VARIABLES TRUE)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\.git/" "/\\.cache/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TILTRIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The rule does nothing without udev, but the tools still work for root.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS udev)
# The windows are laid out for Arial's widths: Liberation Sans has them, and fontconfig takes
# it for Arial. Without it a wider face stands in and clips the large texts.
set(TILTRIX_FONT_DEPENDS "fonts-liberation2")
find_program(TILTRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TILTRIX_DPKG_SHLIBDEPS)
    # dpkg-shlibdeps adds the libraries to these.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TILTRIX_FONT_DEPENDS}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6widgets6, libqt6gui6, libqt6core6, libudev1, libstdc++6, libc6, ${TILTRIX_FONT_DEPENDS}")
endif()
# Reload the rules on install and removal, so a re-plugged module gets them without a reboot.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/deb/postinst
                                       ${CMAKE_CURRENT_LIST_DIR}/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
