# GoogleTest and GoogleMock, for the tests and the mocks: Debian's package
# (find_package), or, in a cross build, which finds no package for its
# target, compiled for the target from the sources that Debian's googletest
# package installs, never installed. Either way the targets are GTest::gtest,
# GTest::gtest_main, GTest::gmock and GTest::gmock_main; without them, none.
if(TARGET GTest::gtest)
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  set(BRENFRAME_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
  if(EXISTS ${BRENFRAME_GOOGLETEST_SOURCES}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${BRENFRAME_GOOGLETEST_SOURCES} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Built unoptimised, as the test programs' own code is: nothing under
    # test runs in it.
    foreach(target gtest gtest_main gmock gmock_main)
      target_compile_options(${target} PRIVATE -O0)
    endforeach()
  endif()
else()
  find_package(GTest QUIET)
endif()
