# Modules that register one interface each, from one common part compiled
# once (tests/inspect/fixtures/RegisteringModule.cpp) and a few lines of
# their own made here: the tests' installation and colliding modules, and
# the benchmark's synthetic installation.

set(BRENFRAME_REGISTERING_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/inspect/fixtures)

# brenframe_registering_common(TARGET [INTERFACES]): the common part, as an
# object library, registering INTERFACES interfaces (1 unless given).
function(brenframe_registering_common target)
  add_library(${target} OBJECT ${BRENFRAME_REGISTERING_DIR}/RegisteringModule.cpp)
  if(ARGC GREATER 1)
    target_compile_definitions(${target} PRIVATE REGISTERING_INTERFACES=${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${target} PRIVATE QORPlatform)
  brenframe_warnings(${target})
endfunction()

# brenframe_registering_module(NAME INTERFACE DATA1 DIRECTORY COMMON): the
# module NAME in DIRECTORY, registering INTERFACE under an identifier whose
# first eight hexadecimal digits are DATA1 (the rest is the same for all).
function(brenframe_registering_module name interface data1 directory common)
  set(REGISTERING_MODULE ${name})
  set(REGISTERING_INTERFACE ${interface})
  set(REGISTERING_DATA1 ${data1})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/registering/${name}.cpp)
  configure_file(${BRENFRAME_REGISTERING_DIR}/RegisteringModuleName.cpp.in ${source} @ONLY)
  add_library(${name} SHARED ${source} $<TARGET_OBJECTS:${common}>)
  target_link_libraries(${name} PRIVATE QORPlatform)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${directory}
                                           RUNTIME_OUTPUT_DIRECTORY ${directory})
  brenframe_warnings(${name})
endfunction()
