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

# brenframe_registering_module(NAME INTERFACE DATA1 DIRECTORY COMMON
#                              [TARGET TARGET] [SUFFIX SUFFIX] [EXCLUDE_FROM_ALL]):
# the module NAME in DIRECTORY, registering INTERFACE under an identifier
# whose first eight hexadecimal digits are DATA1 (the rest is the same for
# all). Its target is NAME unless TARGET is given; its file lib<NAME>.so,
# or lib<NAME><SUFFIX> (".so.1": the soname alone, with no development
# name beside it).
function(brenframe_registering_module name interface data1 directory common)
  cmake_parse_arguments(PARSE_ARGV 5 module "EXCLUDE_FROM_ALL" "TARGET;SUFFIX" "")
  set(target ${name})
  if(module_TARGET)
    set(target ${module_TARGET})
  endif()
  set(REGISTERING_MODULE ${name})
  set(REGISTERING_INTERFACE ${interface})
  set(REGISTERING_DATA1 ${data1})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/registering/${target}.cpp)
  configure_file(${BRENFRAME_REGISTERING_DIR}/RegisteringModuleName.cpp.in ${source} @ONLY)
  set(exclude "")
  if(module_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_library(${target} SHARED ${exclude} ${source} $<TARGET_OBJECTS:${common}>)
  target_link_libraries(${target} PRIVATE QORPlatform)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
                                             LIBRARY_OUTPUT_DIRECTORY ${directory}
                                             RUNTIME_OUTPUT_DIRECTORY ${directory})
  if(module_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${module_SUFFIX})
  endif()
  brenframe_warnings(${target})
endfunction()

# brenframe_registering_installation(TARGET COUNT DIRECTORY COMMON DATA1_BASE
#                                    [EXCLUDE_FROM_ALL]):
# COUNT modules Synthetic1 ... Synthetic<COUNT> in DIRECTORY, each
# registering the interfaces of COMMON under QORISynthetic<n>Part, its
# identifier's first group DATA1_BASE + n; the even ones under their soname
# lib<name>.so.1 alone, as a system installs a library, the odd ones as
# lib<name>.so. TARGET builds them all.
function(brenframe_registering_installation target count directory common data1_base)
  cmake_parse_arguments(PARSE_ARGV 5 installation "EXCLUDE_FROM_ALL" "" "")
  set(options "")
  if(installation_EXCLUDE_FROM_ALL)
    set(options EXCLUDE_FROM_ALL)
  endif()
  set(modules "")
  foreach(number RANGE 1 ${count})
    math(EXPR data1 "${data1_base} + ${number}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING ${data1} 2 -1 data1)
    math(EXPR odd "${number} % 2")
    set(suffix "")
    if(NOT odd)
      set(suffix SUFFIX .so.1)
    endif()
    brenframe_registering_module(Synthetic${number} QORISynthetic${number}Part ${data1}
                                 ${directory} ${common} TARGET ${target}_${number}
                                 ${suffix} ${options})
    list(APPEND modules ${target}_${number})
  endforeach()
  add_custom_target(${target} DEPENDS ${modules})
endfunction()
