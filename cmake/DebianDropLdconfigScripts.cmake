# Run by CPack after it has built the Debian packages (CPACK_POST_BUILD_SCRIPTS):
# CPack gives a package with a shared library in /usr/lib a postinst and a
# postrm that call ldconfig, which Debian asks to leave to the ldconfig
# trigger that the runtime package declares. Each package is rebuilt without
# the two scripts, when they are CPack's and do nothing else.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  set(dropped FALSE)
  foreach(script postinst postrm)
    set(file ${tree}/DEBIAN/${script})
    if(NOT EXISTS ${file})
      continue()
    endif()
    file(READ ${file} text)
    string(REGEX REPLACE "#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi|[ \t\n]" ""
           rest "${text}")
    if(NOT rest STREQUAL "")
      message(FATAL_ERROR "${package}: ${script} does more than call ldconfig:\n${text}")
    endif()
    file(REMOVE ${file})
    set(dropped TRUE)
  endforeach()
  if(dropped)
    execute_process(
      COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${package}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
