# What a built module DLL shows to the cross binutils:
#  - its registration table: one section "zukom", read-only, of a pointer
#    per interface of the module's list (QORInterfaceList.h) and two more,
#    null at both ends, the registration functions between them in
#    ascending order of the interface names;
#  - its export table: the public surface, nothing else, with the module
#    marker under its plain name;
#  - with OBJECTS, that none of the module's objects calls a function that
#    registers an exit-time action.
#
#   cmake -DOBJDUMP=... -DCXXFILT=... -DLIBRARY=x.dll [-DOBJECTS=a.obj;...] -P CheckWindowsImage.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/BrenmodInterfaceList.cmake)
brenmod_interface_list(listed)
set(interfaces ${listed_NAMES})
set(interfaces_without_handle "")
foreach(name handle IN ZIP_LISTS listed_NAMES listed_HANDLES)
  if(handle STREQUAL "NO_HANDLE")
    list(APPEND interfaces_without_handle ${name})
  endif()
endforeach()
# The table's entries: one per interface and the two end marks, of 8 bytes.
math(EXPR last_entry "${listed_COUNT} + 1")
math(EXPR table_bytes "(${listed_COUNT} + 2) * 8")
math(EXPR table_digits "${table_bytes} * 2")

set(failures 0)
macro(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failures "${failures} + 1")
endmacro()

function(run output)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

# --- Sections: "Idx Name Size VMA LMA Offset Align", then a line of flags.
run(header_lines ${OBJDUMP} -h ${LIBRARY})
set(table_sections 0)
set(section_index -1)
foreach(line IN LISTS header_lines)
  if(line MATCHES "^ +([0-9]+) +([^ ]+) +([0-9a-f]+) +([0-9a-f]+) ")
    set(section_index ${CMAKE_MATCH_1})
    set(section_name ${CMAKE_MATCH_2})
    set(section_size ${CMAKE_MATCH_3})
    set(vma_${section_index} ${CMAKE_MATCH_4})
    if(section_name MATCHES "^zukom")
      math(EXPR table_sections "${table_sections} + 1")
      math(EXPR table_size "0x${section_size}")
      if(NOT section_name STREQUAL "zukom")
        fail("a piece of the table stands in a section of its own: ${section_name}")
      endif()
    endif()
  elseif(section_name STREQUAL "zukom" AND line MATCHES "CONTENTS")
    if(NOT line MATCHES "READONLY" OR NOT line MATCHES "DATA")
      fail("section zukom is not read-only data:${line}")
    endif()
  endif()
endforeach()
if(NOT table_sections EQUAL 1)
  message(FATAL_ERROR "${table_sections} sections named zukom, one expected")
endif()
if(NOT table_size EQUAL table_bytes)
  fail("section zukom holds ${table_size} bytes, ${table_bytes} expected")
endif()

# --- The table's entries, from the hex dump of the section's bytes.
run(dump_lines ${OBJDUMP} -s -j zukom ${LIBRARY})
set(bytes "")
foreach(line IN LISTS dump_lines)
  if(line MATCHES "^ [0-9a-f]+ (([0-9a-f]+ ?)+)  ")
    string(REPLACE " " "" words "${CMAKE_MATCH_1}")
    string(APPEND bytes "${words}")
  endif()
endforeach()
string(LENGTH "${bytes}" dumped)
if(NOT dumped EQUAL table_digits)
  message(FATAL_ERROR "the dump of zukom has ${dumped} hex digits, ${table_digits} expected")
endif()
set(entries "")
foreach(entry RANGE ${last_entry})
  set(value "")
  foreach(byte RANGE 7)
    math(EXPR at "${entry} * 16 + ${byte} * 2")
    string(SUBSTRING "${bytes}" ${at} 2 digits)
    string(PREPEND value "${digits}")  # little-endian
  endforeach()
  math(EXPR value "0x${value}")
  list(APPEND entries ${value})
endforeach()

# --- Where each registration function is: "(sec N) ... 0xOFFSET name".
run(symbol_lines ${OBJDUMP} -t ${LIBRARY})
foreach(line IN LISTS symbol_lines)
  if(line MATCHES "\\(sec +([0-9]+)\\).* 0x([0-9a-f]+) _ZN7Brenmod[0-9]+QORRegister_(QORI[A-Za-z0-9]+)Ev$")
    math(EXPR section "${CMAKE_MATCH_1} - 1")
    math(EXPR address_${CMAKE_MATCH_3} "0x${vma_${section}} + 0x${CMAKE_MATCH_2}")
  endif()
endforeach()

foreach(entry 0 ${last_entry})
  list(GET entries ${entry} value)
  if(NOT value EQUAL 0)
    fail("entry ${entry} is not a null end mark")
  endif()
endforeach()
set(entry 0)
foreach(interface IN LISTS interfaces)
  math(EXPR entry "${entry} + 1")
  list(GET entries ${entry} value)
  if(NOT DEFINED address_${interface})
    fail("no registration function of ${interface} in the symbol table")
  elseif(NOT value EQUAL address_${interface})
    fail("entry ${entry} is not the registration function of ${interface}")
  endif()
endforeach()

# --- Exports: "[Ordinal/Name Pointer] Table", then one "[ n] name" per line.
run(private_lines ${OBJDUMP} -p ${LIBRARY})
set(in_names FALSE)
set(raw_names "")
foreach(line IN LISTS private_lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND raw_names "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
endforeach()
if(NOT raw_names)
  message(FATAL_ERROR "no export table in ${LIBRARY}")
endif()
if(NOT "ORVANTEC_VORTA_INTERNAL_Brenmod" IN_LIST raw_names)
  fail("the marker is not exported under its plain name")
endif()

get_filename_component(library_folder ${LIBRARY} DIRECTORY)
get_filename_component(library_name ${LIBRARY} NAME)
set(names_file ${library_folder}/${library_name}.exports)
string(REPLACE ";" "\n" names_text "${raw_names}")
file(WRITE ${names_file} "${names_text}\n")
execute_process(COMMAND ${CXXFILT} INPUT_FILE ${names_file} OUTPUT_VARIABLE demangled_text
                RESULT_VARIABLE result)
file(REMOVE ${names_file})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${CXXFILT} failed")
endif()
string(STRIP "${demangled_text}" demangled_text)
string(REPLACE "\n" ";" exported "${demangled_text}")

# Whether `name` belongs to the public surface.
set(class "QORI[A-Za-z0-9]+")
function(is_public name result)
  set(public FALSE)
  if(name MATCHES "^IID_${class}$"
     OR name MATCHES "^${class}::(ClassId|ClassName|MetaObject)\\(\\)$"
     OR name MATCHES "^(vtable|typeinfo|typeinfo name) for ${class}$"
     OR name MATCHES "^${class}_var::__CastTo\\(IUnknown\\*\\)$"
     OR name STREQUAL "ORVANTEC_VORTA_INTERNAL_Brenmod"
     OR name MATCHES "^QORNewDimActivation::(~?QORNewDimActivation|NoV4ContCreation|IsNewDimActivated|NoLdrLdcActivated|Slope|Depth|ActivateNewDim|DeactivatedNewDim)\\(\\)$"
     OR name STREQUAL "QORNewDimActivation::operator=(QORNewDimActivation const&)"
     OR name MATCHES "^QOR2DLLoadServices::(Get2DLAppliContFromCompound\\(QORIContainer\\*, QORIContainer\\*\\*\\)|Get2DLContFromApplicativeContext\\(QORBaseUnknown\\*, QORIContainer\\*\\*\\)|Is2DLContLoaded\\(QORBaseUnknown\\*\\)|operator=\\(QOR2DLLoadServices const&\\)|operator=\\(QOR2DLLoadServices&&\\))$")
    set(public TRUE)
  elseif(name MATCHES "^(${class})::(~?)(${class}|operator=)\\((.*)\\)$")
    # A special member: constructors, destructor and assignments of its own class.
    set(owner ${CMAKE_MATCH_1})
    set(tilde "${CMAKE_MATCH_2}")
    set(member ${CMAKE_MATCH_3})
    set(parameters "${CMAKE_MATCH_4}")
    set(copy_or_move "^(${owner} const&|${owner}&&)$")
    if(member STREQUAL owner AND tilde STREQUAL "" AND
       (parameters STREQUAL "" OR parameters MATCHES "${copy_or_move}"))
      set(public TRUE)
    elseif(member STREQUAL owner AND tilde STREQUAL "~" AND parameters STREQUAL "")
      set(public TRUE)
    elseif(member STREQUAL "operator=" AND tilde STREQUAL "" AND parameters MATCHES "${copy_or_move}")
      set(public TRUE)
    endif()
  endif()
  set(${result} ${public} PARENT_SCOPE)
endfunction()

foreach(name IN LISTS exported)
  is_public("${name}" public)
  if(NOT public)
    fail("exported but internal: ${name}")
  endif()
endforeach()

macro(expect_export name present)
  set(expected_name "${name}")
  if(${present} AND NOT expected_name IN_LIST exported)
    fail("not exported: ${name}")
  elseif(NOT ${present} AND expected_name IN_LIST exported)
    fail("exported: ${name}")
  endif()
endmacro()
foreach(interface IN LISTS interfaces)
  expect_export("IID_${interface}" TRUE)
  foreach(member ClassId ClassName MetaObject)
    expect_export("${interface}::${member}()" TRUE)
  endforeach()
  if(interface IN_LIST interfaces_without_handle)
    expect_export("${interface}_var::__CastTo(IUnknown*)" FALSE)
  else()
    expect_export("${interface}_var::__CastTo(IUnknown*)" TRUE)
  endif()
endforeach()
foreach(interface QORI2DLAxisAccess QORIDftDittoVisuBase)
  foreach(member "${interface}()" "${interface}(${interface} const&)" "${interface}(${interface}&&)"
                 "~${interface}()" "operator=(${interface} const&)" "operator=(${interface}&&)")
    expect_export("${interface}::${member}" TRUE)
  endforeach()
  expect_export("vtable for ${interface}" TRUE)
  expect_export("typeinfo for ${interface}" TRUE)
endforeach()
foreach(member "QORNewDimActivation()" "~QORNewDimActivation()"
               "operator=(QORNewDimActivation const&)" "NoV4ContCreation()" "IsNewDimActivated()"
               "NoLdrLdcActivated()" "Slope()" "Depth()" "ActivateNewDim()" "DeactivatedNewDim()")
  expect_export("QORNewDimActivation::${member}" TRUE)
endforeach()
foreach(member "Get2DLAppliContFromCompound(QORIContainer*, QORIContainer**)"
               "Get2DLContFromApplicativeContext(QORBaseUnknown*, QORIContainer**)"
               "Is2DLContLoaded(QORBaseUnknown*)")
  expect_export("QOR2DLLoadServices::${member}" TRUE)
endforeach()
expect_export("IID_QORIDftDittoVisuBase" FALSE)
expect_export("QORIDftDittoVisuBase::MetaObject()" FALSE)

# --- Exit-time actions: the calls that register one, as undefined symbols
# ("(sec  0)") of the module's objects.
foreach(object IN LISTS OBJECTS)
  run(object_lines ${OBJDUMP} -t ${object})
  foreach(line IN LISTS object_lines)
    if(line MATCHES "\\(sec +0\\).* (atexit|_onexit|__cxa_atexit|__dllonexit|_register_onexit_function|__cxa_thread_atexit|at_quick_exit)$")
      fail("${object} registers an exit-time action through ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) of ${LIBRARY} failed")
endif()
message(STATUS "${LIBRARY}: table, exports and exit-time actions as expected")
