# Runs the Windows test programs under Wine, on the build host.
#
# Every program runs in a Wine prefix of this build's own, created once, by
# the build, so that ctest's test discovery already finds it ready. Wine
# runs headless: console programs need no display, and the debug channels
# are off, so that a program's output is its own.

find_program(BRENFRAME_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(BRENFRAME_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH
             REQUIRED)

set(BRENFRAME_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
# The overrides keep the first start from asking to install Wine's .NET and
# HTML engines, which no test needs.
set(BRENFRAME_WINE_ENVIRONMENT
    env -u DISPLAY WINEPREFIX=${BRENFRAME_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
# Each start that Wine lost and the runner made again is a line of this log.
set(BRENFRAME_WINE_RETRY_LOG ${PROJECT_BINARY_DIR}/wine-retries.log)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${BRENFRAME_WINE_ENVIRONMENT} ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh ${BRENFRAME_WINE64}
    ${BRENFRAME_WINESERVER} ${BRENFRAME_WINE_RETRY_LOG})

add_custom_command(
  OUTPUT ${BRENFRAME_WINEPREFIX}/system.reg
  COMMAND ${BRENFRAME_WINE_ENVIRONMENT} ${BRENFRAME_WINE64} wineboot --init
  # The prefix is complete once the server that wrote it has gone.
  COMMAND ${BRENFRAME_WINE_ENVIRONMENT} ${BRENFRAME_WINESERVER} --wait
  COMMENT "Creating the Wine prefix for the tests"
  VERBATIM)
add_custom_target(brenframe_wine_prefix ALL DEPENDS ${BRENFRAME_WINEPREFIX}/system.reg)
