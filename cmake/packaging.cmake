# cpack -G DEB in the build folder makes trimbrook_<version>_<arch>.deb: both
# programs, the launcher, the icons, the cutter's manual page, completion
# and JSON schemas, and the AppStream metadata, under /usr. Its Depends come
# from dpkg-shlibdeps (the libraries the programs link), with what they load
# at run time and no linker sees: GStreamer's plugins, which play the file.
set(CPACK_GENERATOR DEB)
# The programs and what they need; the engine's headers, library and CMake
# package (the Development component) are for building other programs.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_PACKAGE_NAME trimbrook)
set(CPACK_PACKAGE_VENDOR Varnholt)
set(CPACK_PACKAGE_CONTACT "Varnholt <support@varnholt.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut MP3 files without re-encoding them")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Trimbrook copies the stretch of an MP3 file between two times into a new file, frame by frame, "
    "sample-exact and gapless, without decoding or re-encoding it. The window program trimbrook plays the "
    "file and marks the stretch on a timeline of its sound; the command-line tool trimbrook-cut cuts, "
    "splits albums by their cue sheets, track lists or silences, and trims many files alike.")
# A package made of components takes the text behind the summary from here.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.varnholt.example/trimbrook/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
include(CPack)
