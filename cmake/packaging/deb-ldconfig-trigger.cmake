# Run by cpack after it built the packages (CPACK_POST_BUILD_SCRIPTS). CPack's DEB
# generator (CMake 3.25) writes a postinst and a postrm calling ldconfig into every
# package with a library in /usr/lib and no maintainer scripts of its own. Debian
# replaced those calls with the ldconfig trigger, which our library packages carry
# (debian/triggers), so a package whose scripts are exactly CPack's loses them again.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(work ${deb}.unpacked)
  file(REMOVE_RECURSE ${work})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${work} COMMAND_ERROR_IS_FATAL ANY)
  set(removed FALSE)
  foreach(script postinst postrm)
    set(file ${work}/DEBIAN/${script})
    if(EXISTS ${file})
      file(READ ${file} text)
      # CPack's script: the shell line, set -e, and one "if ...; then ldconfig; fi".
      string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
      if(text MATCHES "^#!/bin/sh set -e if \\[ \"\\$1\" = \"[a-z]+\" \\]; then ldconfig fi ?$")
        file(REMOVE ${file})
        set(removed TRUE)
      endif()
    endif()
  endforeach()
  if(removed)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz --build ${work} ${deb}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${work})
endforeach()
