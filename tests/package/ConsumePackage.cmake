# Installs the build at BUILD_DIR into a fresh prefix, builds the example at
# EXAMPLE_DIR against it in a clean folder, runs the example's program and,
# with EXPECT_MOCKS, its unit tests written with the installed mocks, then
# runs the installed qor-inspect on the installed module, its demo, and on
# the example's module.

# Runs the command; stops the test when it fails. OUTPUT: what it wrote.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}${err}")
  endif()
  set(OUTPUT "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_in text wanted)
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected \"${wanted}\" in:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
if(EXISTS ${prefix}/include/QORPlatform/QORPlatformTesting.h)
  message(FATAL_ERROR "the platform's test control was installed")
endif()
if(EXPECT_REFERENCE AND NOT EXISTS ${prefix}/share/doc/Brenframe/reference/index.html)
  message(FATAL_ERROR "the API reference was not installed")
endif()

run(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DCMAKE_PREFIX_PATH=${prefix}
  -DOTHER_MODULE_TESTS=${EXPECT_MOCKS})
expect_in("${OUTPUT}" "Building against Brenframe ${PACKAGE_VERSION} from ${prefix}/")

run(${CMAKE_COMMAND} --build ${build})
if(OUTPUT MATCHES "warning:")
  message(FATAL_ERROR "the example builds with warnings:\n${OUTPUT}")
endif()

run(${build}/other-module-demo)
foreach(line
    "QORIDrwPrintable bound in the dictionary: yes"
    "QOROtherDrawingSheet bound in the dictionary: yes"
    "QORIDrwPrintable_var: held"
    "QORISpecMemento_var: empty"
    "printing \"Front view\" on a QORBaseUnknown"
    "Print: S_OK"
    "QORPrintIfPrintable(sheet): S_OK"
    "QORPrintIfPrintable(printer): E_NOINTERFACE"
    "times printed: 2"
    "references left on the sheet: 1"
    "feature in the part container: found S_OK, the drawing's 2D-layout container; loaded S_OK"
    "feature in a sketch container: found S_OK, the drawing's 2D-layout container; loaded S_OK"
    "layout container unloaded: found S_OK, the drawing's 2D-layout container; loaded S_FALSE"
    "drawing without layout container: found S_FALSE, none; loaded E_FAIL"
    "references left on the drawing: the document's only")
  expect_in("${OUTPUT}" "${line}\n")
endforeach()
# Brenmod's report about the sketched feature reaches the other module's
# standard output once, just before that feature's line.
set(report ">> ASSERTION FAILED : context is not in QORPrtCont [File: Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp:  54].<<\n")
string(REGEX MATCHALL ">> ASSERTION FAILED [^\n]*\n" reports "${OUTPUT}")
if(NOT "${reports}" STREQUAL "${report}")
  message(FATAL_ERROR "expected the one report line ${report}got:\n${reports}")
endif()
expect_in("${OUTPUT}" "${report}feature in a sketch container:")

# The example's unit tests, written with the installed mocks, run by ctest.
if(EXPECT_MOCKS)
  run(${CTEST_COMMAND} --test-dir ${build} --output-on-failure)
  expect_in("${OUTPUT}" "100% tests passed, 0 tests failed out of 1")
elseif(EXISTS ${build}/other-module-tests)
  message(FATAL_ERROR "the example built its unit tests without installed mocks")
endif()

# The same install through pkg-config, as a build without CMake sees it.
# The .pc files hold the prefix that the build was configured with; moved
# into this scratch prefix, they are read with pkgconf's --define-prefix.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${PKG_CONFIG} --define-prefix --cflags --libs Brenmod)
string(STRIP "${OUTPUT}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
# With the build's own flags, so that a sanitized install links its runtime.
separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX_COMPILER} -std=c++17 ${build_flags} ${CONSUMER_SOURCE} ${flags}
    -o ${WORK_DIR}/pkg-config-consumer)
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
run(${WORK_DIR}/pkg-config-consumer)
expect_in("${OUTPUT}" "consumer: QORI2DLAxisAccess and the switches answer")
# The installed version header holds the version that was built.
string(REPLACE "." ";" version_parts "${PACKAGE_VERSION}")
list(GET version_parts 0 major)
list(GET version_parts 1 minor)
list(GET version_parts 2 patch)
math(EXPR version_number "${major} * 10000 + ${minor} * 100 + ${patch}")
expect_in("${OUTPUT}" "consumer: Brenframe ${PACKAGE_VERSION} (${version_number})")
unset(ENV{LD_LIBRARY_PATH})

# The installed tool looks for modules beside the installed platform.
run(${prefix}/bin/qor-inspect --json Brenmod)
string(JSON file GET "${OUTPUT}" modules 0 file)
string(JSON entries LENGTH "${OUTPUT}" modules 0 tables 0 entries)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/BrenmodInterfaceList.cmake)
brenmod_interface_list(listed)
if(NOT file STREQUAL "${prefix}/lib/libBrenmod.so" OR NOT entries EQUAL listed_COUNT)
  message(FATAL_ERROR "the installed tool found ${file} with ${entries} entries")
endif()

# The manual page comes with the tool, made from its --help, compressed.
if(MAN_PAGE)
  run(gzip -dc ${prefix}/${MAN_PAGE})
  set(man "${OUTPUT}")
  expect_in("${man}" "qor-inspect \\- inspect the modules of the object-modeler platform")
  expect_in("${man}" "Inspecting a module runs its code")
  foreach(heading ".SH EXAMPLES" ".SH ENVIRONMENT" ".SH \"EXIT STATUS\"" ".SH \"SEE ALSO\"")
    expect_in("${man}" "${heading}\n")
  endforeach()
  expect_in("${man}" "QOR_MODULE_PATH")
  expect_in("${man}" "qor-inspect-json.md")
endif()

run(${prefix}/bin/qor-inspect --demo)
expect_in("${OUTPUT}" "layout services of Brenmod: ${prefix}/lib/libBrenmod.so\n")

# The example, made with the platform's module macros, is a sound module
# that binds its own class.
run(${prefix}/bin/qor-inspect --check --file ${build}/libOtherModule.so)
expect_in("${OUTPUT}" "marker: ORVANTEC_VORTA_INTERNAL_OtherModule answers 1\n")
expect_in("${OUTPUT}" "registration table: 3 entries: 1 registration function and 2 null end marks\n")
expect_in("${OUTPUT}" "QOROtherDrawingSheet")
expect_in("${OUTPUT}" "check: sound\n")

# The example that defines interfaces of its own, built from the install
# alone: its unit tests pass with the installed mocks, its registration
# table lies in the segment that the loader makes read-only, through the
# installed linker script, and the installed tool calls it sound.
set(notemod ${WORK_DIR}/interface-module)
run(${CMAKE_COMMAND} -S ${INTERFACE_EXAMPLE_DIR} -B ${notemod} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DCMAKE_PREFIX_PATH=${prefix}
  -DNOTEMOD_TESTS=${EXPECT_MOCKS})
run(${CMAKE_COMMAND} --build ${notemod})
if(OUTPUT MATCHES "warning:")
  message(FATAL_ERROR "the interface example builds with warnings:\n${OUTPUT}")
endif()
if(EXPECT_MOCKS)
  run(${CTEST_COMMAND} --test-dir ${notemod} --output-on-failure)
  expect_in("${OUTPUT}" "100% tests passed, 0 tests failed out of 1")
endif()
run(readelf -lW ${notemod}/libNotemod.so)
string(REGEX MATCHALL "\n  [A-Z_]+ +0x" program_headers "${OUTPUT}")
list(TRANSFORM program_headers REPLACE "^\n  ([A-Z_]+).*" "\\1")
list(FIND program_headers GNU_RELRO relro)
string(REGEX MATCH "\n   0*${relro} +[^\n]*" relro_sections "${OUTPUT}")
if(relro EQUAL -1 OR NOT relro_sections MATCHES " zukom( |$)")
  message(FATAL_ERROR "libNotemod.so's section zukom is not in its RELRO segment:\n${OUTPUT}")
endif()
run(${prefix}/bin/qor-inspect --check --file ${notemod}/libNotemod.so)
expect_in("${OUTPUT}" "marker: ORVANTEC_VORTA_INTERNAL_Notemod answers 1\n")
foreach(interface QORINoteAnchor QORINoteText)
  string(REGEX MATCH "\n +[0-9]+ +${interface} +[-0-9A-F]+ +Noteframe +QORBaseUnknown +8 \\(interface\\) +yes\n"
         row "${OUTPUT}")
  if(NOT row)
    message(FATAL_ERROR "no bound row of ${interface} of Noteframe in:\n${OUTPUT}")
  endif()
endforeach()
expect_in("${OUTPUT}" "check: sound\n")

# A component that cannot be had is named, with why.
set(probe ${WORK_DIR}/probe)
file(WRITE ${probe}/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(Probe LANGUAGES CXX)\n"
  "find_package(Brenframe 1.0 REQUIRED COMPONENTS \${WANTED})\n")
function(expect_missing_component wanted why)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${probe} -B ${probe}/build-${wanted} -G ${GENERATOR}
      -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      -DCMAKE_PREFIX_PATH=${prefix} -DWANTED=${wanted}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    message(FATAL_ERROR "find_package(Brenframe COMPONENTS ${wanted}) succeeded:\n${out}${err}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " said "${err}")
  expect_in("${said}" "${wanted}: ${why}")
endfunction()
expect_missing_component(Frobnicate "no such component; Brenframe has one: Mocks")
if(EXPECT_MOCKS)
  set(mocks_file ${prefix}/lib/cmake/Brenframe/BrenframeMocksTargets.cmake)
  file(RENAME ${mocks_file} ${mocks_file}.away)
  expect_missing_component(Mocks "not installed (no BrenframeMocksTargets.cmake in")
  file(RENAME ${mocks_file}.away ${mocks_file})
endif()
