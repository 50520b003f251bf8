# Run by `cmake --install` (and cpack): writes the pkg-config files for the prefix
# the suite is being installed into, known only now (--prefix may differ from the
# configured one). Outside /usr a client's loader would not look in that prefix's
# library folder, so its Libs carry an rpath there, as the suite's own programs do.
# Set by kx_install_suite: KX_PC_TEMPLATE, KX_PC_WORK, KX_PC_LIBDIR, KX_PC_INCLUDEDIR,
# KX_PC_VERSION, KX_PC_SPECS (name|library|description|requires, ...).
cmake_policy(VERSION 3.25)
get_filename_component(KX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(KX_PC_RPATH "")
if(NOT KX_PC_PREFIX STREQUAL "/usr")
  set(KX_PC_RPATH "-Wl,-rpath,\${libdir} ")
endif()
set(files "")
foreach(spec IN LISTS KX_PC_SPECS)
  string(REPLACE "|" ";" spec "${spec}")
  list(GET spec 0 pc)
  list(GET spec 1 KX_PC_NAME)
  list(GET spec 2 KX_PC_DESCRIPTION)
  list(GET spec 3 requires)
  set(KX_PC_REQUIRES_LINE "")
  if(requires)
    set(KX_PC_REQUIRES_LINE "Requires: ${requires}")
  endif()
  configure_file(${KX_PC_TEMPLATE} ${KX_PC_WORK}/${pc}.pc @ONLY)
  list(APPEND files ${KX_PC_WORK}/${pc}.pc)
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KX_PC_LIBDIR}/pkgconfig" TYPE FILE FILES ${files})
