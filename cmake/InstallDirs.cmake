# Installed as Debian installs its games: the program in games/, its files in
# share/games/zellivan/. The runner finds the files from its own place, through the relative
# path worked out here, so an installed tree can be moved to another prefix whole.
include(GNUInstallDirs)
set(ZELLIVAN_INSTALL_BINDIR "games" CACHE STRING "Where the zellivan program is installed")
set(ZELLIVAN_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/zellivan" CACHE STRING
    "Where the game's files (images, sounds, fonts, ...) are installed")
cmake_path(ABSOLUTE_PATH ZELLIVAN_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           NORMALIZE OUTPUT_VARIABLE zellivan_full_bindir)
cmake_path(ABSOLUTE_PATH ZELLIVAN_INSTALL_DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           NORMALIZE OUTPUT_VARIABLE zellivan_full_datadir)
file(RELATIVE_PATH ZELLIVAN_INSTALLED_ASSETS "${zellivan_full_bindir}" "${zellivan_full_datadir}")
