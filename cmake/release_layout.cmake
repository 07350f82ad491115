# The folders of the package players download, shared by the build and the packer.
#
# The folders of the package players download, shared by the build (cmake/TarquelRelease.cmake),
# which installs into them, and the packer (cmake/make_release_zip.cmake), which checks and packs
# them. Set TARQUEL_RELEASE_VERSION ("x.y.z") before including this file.
#
# The package holds one folder named with the version, so that unpacking it anywhere, into the
# game's folder too, overwrites nothing that is not ours. In it: the players' README; what a first
# install copies into the game's main folder (the plug-ins and their settings files); what an
# update copies there (the plug-ins alone, so that it never replaces settings a player edited);
# and the settings tools, which the game does not need: the checker with the picture it drew of
# the shipped settings, and the editor with a picture of its window. The players' README,
# README.md and tools/lay-out-release name these folders, and
# tests/release/release_package_test.cpp holds the package to them.

set(TARQUEL_RELEASE_DIR "Tarquel-${TARQUEL_RELEASE_VERSION}")
set(TARQUEL_README_NAME "Tarquel README.txt")
set(TARQUEL_FIRST_INSTALL_DIR "${TARQUEL_RELEASE_DIR}/First install")
set(TARQUEL_UPDATE_DIR "${TARQUEL_RELEASE_DIR}/Update")
set(TARQUEL_SETTINGS_TOOLS_DIR "${TARQUEL_RELEASE_DIR}/Settings tools")

# Every file of the package, from the folder that holds the release's folder.
set(TARQUEL_RELEASE_FILES
  "${TARQUEL_RELEASE_DIR}/${TARQUEL_README_NAME}"
  "${TARQUEL_FIRST_INSTALL_DIR}/Tarquel Clock.asi"
  "${TARQUEL_FIRST_INSTALL_DIR}/Tarquel HaltGlimmer.asi"
  "${TARQUEL_FIRST_INSTALL_DIR}/asi/Tarquel Clock.ini"
  "${TARQUEL_FIRST_INSTALL_DIR}/asi/Tarquel HaltGlimmer.ini"
  "${TARQUEL_UPDATE_DIR}/Tarquel Clock.asi"
  "${TARQUEL_UPDATE_DIR}/Tarquel HaltGlimmer.asi"
  "${TARQUEL_SETTINGS_TOOLS_DIR}/tarquel-check.exe"
  "${TARQUEL_SETTINGS_TOOLS_DIR}/tarquel-check-example.png"
  "${TARQUEL_SETTINGS_TOOLS_DIR}/Tarquel Settings.exe"
  "${TARQUEL_SETTINGS_TOOLS_DIR}/Tarquel Settings.png")
