# brenmod_interface_list(PREFIX): reads the module's one list of interfaces,
# Brenframe/Brenmod.m/QORInterfaceList.h, and sets in the caller's scope, in
# the list's order, PREFIX_NAMES, PREFIX_IDENTIFIERS, PREFIX_HANDLES (HANDLE
# or NO_HANDLE) and PREFIX_OPERATIONS, and PREFIX_COUNT. Works in a script
# (cmake -P) too. Fails when the list holds no entry.
set(BRENMOD_INTERFACE_LIST_FILE ${CMAKE_CURRENT_LIST_DIR}/../Brenframe/Brenmod.m/QORInterfaceList.h)
function(brenmod_interface_list prefix)
  # Read whole: the entries' lines end in a backslash, which a list of lines
  # would take for an escape.
  file(READ ${BRENMOD_INTERFACE_LIST_FILE} text)
  set(entry "X\\(([A-Za-z0-9_]+), \"([-0-9A-Fa-f]+)\", (HANDLE|NO_HANDLE), ([0-9]+),")
  string(REGEX MATCHALL "${entry}" entries "${text}")
  set(names "")
  set(identifiers "")
  set(handles "")
  set(operations "")
  foreach(match IN LISTS entries)
    string(REGEX MATCH "${entry}" _ "${match}")
    list(APPEND names ${CMAKE_MATCH_1})
    list(APPEND identifiers ${CMAKE_MATCH_2})
    list(APPEND handles ${CMAKE_MATCH_3})
    list(APPEND operations ${CMAKE_MATCH_4})
  endforeach()
  if(CMAKE_SCRIPT_MODE_FILE STREQUAL "")
    # A change of the list configures again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRENMOD_INTERFACE_LIST_FILE})
  endif()
  list(LENGTH names count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no interface in ${BRENMOD_INTERFACE_LIST_FILE}")
  endif()
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
  set(${prefix}_IDENTIFIERS ${identifiers} PARENT_SCOPE)
  set(${prefix}_HANDLES ${handles} PARENT_SCOPE)
  set(${prefix}_OPERATIONS ${operations} PARENT_SCOPE)
  set(${prefix}_COUNT ${count} PARENT_SCOPE)
endfunction()
