# The Debian package, made by CPack from the install rules: `cpack --preset deb`, or
# `cpack -G DEB` in the build directory, after the build.
# The maintainer is QUANDEL_PACKAGE_MAINTAINER (dist/), who signs the changelog too.
set(CPACK_PACKAGE_NAME quandel)
set(CPACK_PACKAGE_VENDOR "quandel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see-through reminder calendar on the desktop")
# The control file's long description, line by line as it is shown, each line under 80
# characters. (No semicolons: CMake would take them for list separators.)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A month calendar that sits on the desktop without a taskbar button,\n"
    "see-through and skinnable, and keeps reminders in an embedded database.\n"
    "Each day shows up to three red dots for its reminders. A due reminder pops\n"
    "up in a small always-on-top window until it ends, is snoozed or is stopped.\n"
    "The interface is in Simplified Chinese.")
set(CPACK_PACKAGE_CONTACT "${QUANDEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quandel_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUANDEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links are found by dpkg-shlibdeps (dpkg-dev). Qt loads the rest
# at run time, where dpkg-shlibdeps cannot see it: the SQLite driver, without which no store
# opens; the platform plugins (on Debian 12 the xcb one ships in libqt6gui6, which the program
# links); Qt's own catalogues, which put its dialogs and menus in Chinese (qtbase_zh_CN.qm); and
# a font with the Chinese glyphs of the whole interface.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei | fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")

include(CPack)
