# What `cmake --install` and `cpack -G DEB` put on a machine: the board link
# libraries (versioned, with headers, pkg-config files and a CMake package), every
# program with its manual page, a menu entry and icon per windowed program, and the
# udev rule.
#
#   <prefix>/bin                          programs
#   <prefix>/share/man/man1               <program>.1.gz, one per program
#   <prefix>/<libdir>                     libQvUsbComms.so.1, libNvrMacDll.so.1, libBytegate.so.1
#   <prefix>/include/kxr88xx              QvUsbComms.h, NvrMacDll.h, Bytegate.h, kx/msghook.h
#   <prefix>/<libdir>/pkgconfig           qvusbcomms.pc, nvrmacdll.pc, bytegate.pc (written at
#                                         install time for the prefix installed into)
#   <prefix>/<libdir>/cmake/KXR88xx       find_package(KXR88xx COMPONENTS ...)
#   <prefix>/share/applications, icons    menu entries
#   <prefix>/lib/udev/rules.d             the board's uaccess rule
#
# <libdir> is Debian's multiarch folder (lib/x86_64-linux-gnu), set in the top CMakeLists.txt.
#
# Install components, one Debian package each (kx_debian_package):
#   qvusbcomms, nvrmacdll, bytegate   the shared library alone: libqvusbcomms1, libnvrmacdll1,
#                                     libbytegate1 (named after the SONAME)
#   development                       headers, unversioned library links, pkg-config and CMake
#                                     files: libkxr88xx-dev
#   programs                          programs, manual pages, menu entries, udev rule: kxr88xx
include(CMakePackageConfigHelpers)

set(KX_LIB_VERSION 1.0.0)
set(KX_LIB_SOVERSION 1)
set(KX_PUBLIC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kxr88xx)
set(KX_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Where the udev rule is installed, relative to the prefix (udev reads <prefix>/lib/udev/rules.d for /usr and /usr/local)")
set(KX_DEBIAN_MAINTAINER "KXR88xx suite maintainers <kxr88xx-maintainers@example.org>" CACHE STRING
    "Maintainer field of the Debian packages and signature of their changelog: set it to a real address before publishing packages")
set(KX_DEBIAN_REVISION 1 CACHE STRING
    "Debian revision of the packages (version <project version>-<revision>); the changelog's newest entry must name it")
set(KX_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/packaging)

# kx_install_program(<target> [WINDOWED] [TITLE <text>] [COMMENT <text>] [ICON_TEXT <text>])
# Installs a program into <prefix>/bin with its manual page <target>.1.in, found in the
# program's source folder or the nearest folder above it (beside its README); configure
# fails without one. WINDOWED adds a menu entry (<target>.desktop, started by the
# program's name) and an icon labelled ICON_TEXT. The defaults suit an evaluation
# program named kxrNNNN...-eval.
function(kx_install_program target)
  cmake_parse_arguments(I "WINDOWED" "TITLE;COMMENT;ICON_TEXT" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  kx_program_manual_page(${target})
  if(NOT I_WINDOWED)
    return()
  endif()
  string(REGEX REPLACE "-eval$" "" chip "${target}")
  string(TOUPPER "${chip}" chip)
  if(NOT I_TITLE)
    set(I_TITLE "${chip} evaluation")
  endif()
  if(NOT I_COMMENT)
    set(I_COMMENT "Register words for the ${chip} radio chip, written to the evaluation board")
  endif()
  if(NOT I_ICON_TEXT)
    string(REGEX REPLACE "^KXR" "" I_ICON_TEXT "${chip}")
  endif()
  # The label fills the icon's width whatever its length.
  string(LENGTH "${I_ICON_TEXT}" len)
  math(EXPR size "168 / (${len} + 2)")
  if(size GREATER 30)
    set(size 30)
  endif()
  set(KX_NAME ${target})
  set(KX_TITLE ${I_TITLE})
  set(KX_COMMENT ${I_COMMENT})
  set(KX_ICON_TEXT ${I_ICON_TEXT})
  set(KX_ICON_SIZE ${size})
  set(out ${CMAKE_BINARY_DIR}/menu)
  configure_file(${KX_PACKAGING_DIR}/program.desktop.in ${out}/${target}.desktop @ONLY)
  configure_file(${KX_PACKAGING_DIR}/program-icon.svg.in ${out}/${target}.svg @ONLY)
  install(FILES ${out}/${target}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
  install(FILES ${out}/${target}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT programs)
  set_property(GLOBAL APPEND PROPERTY KX_WINDOWED_PROGRAMS ${target})
endfunction()

# The manual page of <target>: <target>.1.in with the sections every program of a kind
# shares (cmake/packaging/man/<name>.roff, named @KX_MAN_<NAME>@ in the page, <name> in
# capitals with '-' as '_') and @KX_VERSION@ filled in, compressed by kx_manual_pages.
function(kx_program_manual_page target)
  get_target_property(dir ${target} SOURCE_DIR)
  while(NOT EXISTS ${dir}/${target}.1.in)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" NORMALIZE inside)
    if(dir STREQUAL CMAKE_SOURCE_DIR OR NOT inside)
      message(FATAL_ERROR "${target} has no manual page: write ${target}.1.in beside its README")
    endif()
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  file(GLOB parts ${KX_PACKAGING_DIR}/man/*.roff)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${parts})
  foreach(part IN LISTS parts)
    get_filename_component(name ${part} NAME_WE)
    string(TOUPPER "${name}" name)
    string(REPLACE "-" "_" name "${name}")
    file(READ ${part} KX_MAN_${name})
    string(REGEX REPLACE "\n$" "" KX_MAN_${name} "${KX_MAN_${name}}")
  endforeach()
  set(KX_VERSION ${PROJECT_VERSION})
  configure_file(${dir}/${target}.1.in ${CMAKE_BINARY_DIR}/man/${target}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${target}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  set_property(GLOBAL APPEND PROPERTY KX_MANUAL_PAGES ${CMAKE_BINARY_DIR}/man/${target}.1)
endfunction()

# gzip -9n of each file (no name, no time stamp: the package is reproducible), made by
# the build; <target> builds them all.
function(kx_gzip_files target)
  set(outputs "")
  foreach(file IN LISTS ARGN)
    add_custom_command(OUTPUT ${file}.gz
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -P ${KX_PACKAGING_DIR}/gzip.cmake
      DEPENDS ${file} ${KX_PACKAGING_DIR}/gzip.cmake VERBATIM)
    list(APPEND outputs ${file}.gz)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# The board link libraries: versions, install rules, pkg-config files, the CMake
# package, the install checks and the Debian packages. Called once, at the end of
# the top CMakeLists.txt.
function(kx_install_suite)
  set(libs QvUsbComms NvrMacDll Bytegate)
  set_target_properties(${libs} PROPERTIES
    VERSION ${KX_LIB_VERSION} SOVERSION ${KX_LIB_SOVERSION}
    # Only NvrMacDll loads one of ours (QvUsbComms, beside it); the others
    # carry no search path into a system library folder.
    INSTALL_RPATH "")
  set_target_properties(NvrMacDll PROPERTIES INSTALL_RPATH "$ORIGIN")
  # Each library is its own install component (its own Debian package); the links that
  # only a build needs go with the headers.
  foreach(lib IN LISTS libs)
    string(TOLOWER ${lib} component)
    install(TARGETS ${lib} EXPORT KXR88xxTargets
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component} NAMELINK_COMPONENT development
      INCLUDES DESTINATION ${KX_PUBLIC_INCLUDEDIR})
  endforeach()
  install(FILES
      ${CMAKE_SOURCE_DIR}/link/qvusb/include/QvUsbComms.h
      ${CMAKE_SOURCE_DIR}/link/nvrmac/include/NvrMacDll.h
      ${CMAKE_SOURCE_DIR}/link/bytegate/include/Bytegate.h
    DESTINATION ${KX_PUBLIC_INCLUDEDIR} COMPONENT development)
  # The message-hook type of QvUsbComms.h and NvrMacDll.h, which include it as "kx/msghook.h".
  install(FILES ${CMAKE_SOURCE_DIR}/runtime/core/include/kx/msghook.h
    DESTINATION ${KX_PUBLIC_INCLUDEDIR}/kx COMPONENT development)

  # pkg-config files, written at install time for the prefix installed into.
  set(pc_specs
      "qvusbcomms|QvUsbComms|USB transport to the KXR88xx evaluation mother board|"
      "nvrmacdll|NvrMacDll|Remote calls to the KXR88xx mother board's firmware and the host-side scheduler|qvusbcomms"
      "bytegate|Bytegate|Single bytes on I/O ports over Linux ppdev|")
  install(CODE "
    set(KX_PC_TEMPLATE \"${KX_PACKAGING_DIR}/lib.pc.in\")
    set(KX_PC_WORK \"${CMAKE_BINARY_DIR}/pkgconfig\")
    set(KX_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(KX_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(KX_PC_VERSION \"${KX_LIB_VERSION}\")
    set(KX_PC_SPECS \"${pc_specs}\")
    include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KxInstallPkgConfig.cmake\")"
    COMPONENT development)

  set(cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/KXR88xx)
  install(EXPORT KXR88xxTargets NAMESPACE KXR88xx:: DESTINATION ${cmakedir} COMPONENT development)
  configure_package_config_file(${KX_PACKAGING_DIR}/KXR88xxConfig.cmake.in
    ${CMAKE_BINARY_DIR}/cmake-package/KXR88xxConfig.cmake INSTALL_DESTINATION ${cmakedir})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake-package/KXR88xxConfigVersion.cmake
    VERSION ${KX_LIB_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/cmake-package/KXR88xxConfig.cmake
                ${CMAKE_BINARY_DIR}/cmake-package/KXR88xxConfigVersion.cmake
          DESTINATION ${cmakedir} COMPONENT development)

  install(FILES ${CMAKE_SOURCE_DIR}/link/qvusb/udev/70-kxr88xx-board.rules
          DESTINATION ${KX_UDEV_RULES_DIR} COMPONENT programs)

  # The programs that kx_add_eval_program does not make.
  if(TARGET KXR88xxHost)
    kx_install_program(KXR88xxHost WINDOWED TITLE "KXR88xx radio-link host"
      COMMENT "Radio-link demonstration host: link events, link configuration download"
      ICON_TEXT "Host")
  endif()
  kx_install_program(DevScrub)
  get_property(pages GLOBAL PROPERTY KX_MANUAL_PAGES)
  kx_gzip_files(kx_manual_pages ${pages})

  # Each public header compiles alone, as C11 and as C++, from the installed folder.
  add_test(NAME install_headers_self_contained
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DINCLUDE_SUBDIR=${KX_PUBLIC_INCLUDEDIR}
      -DCC=${CMAKE_C_COMPILER} -DCXX=${CMAKE_CXX_COMPILER}
      "-DHEADERS=QvUsbComms.h;NvrMacDll.h;Bytegate.h"
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KxCheckHeaders.cmake)
  # Each library exports exactly the names of its export list.
  foreach(spec "QvUsbComms|link/qvusb/exports.map" "NvrMacDll|link/nvrmac/NvrMacDll.map"
               "Bytegate|link/bytegate/Bytegate.map")
    string(REPLACE "|" ";" spec "${spec}")
    list(GET spec 0 lib)
    list(GET spec 1 map)
    add_test(NAME install_exports_${lib}
      COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:${lib}> -DMAP=${CMAKE_SOURCE_DIR}/${map}
        -DNM=${CMAKE_NM} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KxCheckExports.cmake)
  endforeach()

  kx_debian_packages(${libs})
endfunction()

# cpack -G DEB in the build folder: one package per install component, split as Debian
# splits a library's source (policy 8): a runtime package per shared library named after
# its SONAME, the development package, and the programs' package, which depends on the
# libraries at the same version. Each carries the DEP-5 copyright and the changelog in
# /usr/share/doc/<package>; dpkg-shlibdeps finds what they need of Debian.
function(kx_debian_packages)
  set(revision ${KX_DEBIAN_REVISION})
  set(version ${PROJECT_VERSION}-${revision})
  # The changelog's newest entry names the packages' version.
  file(STRINGS ${KX_PACKAGING_DIR}/debian/changelog.in newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^kxr88xx \\(${version}\\) ")
    message(FATAL_ERROR "cmake/packaging/debian/changelog.in: the newest entry (${newest}) "
      "is not version ${version}: add an entry for it")
  endif()
  configure_file(${KX_PACKAGING_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
  kx_gzip_files(kx_debian_changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian)

  set(components "")
  foreach(lib IN LISTS ARGN)
    string(TOLOWER ${lib} component)
    string(TOUPPER ${lib} comp)
    get_target_property(soversion ${lib} SOVERSION)
    set(CPACK_DEBIAN_${comp}_PACKAGE_NAME lib${component}${soversion})
    set(CPACK_DEBIAN_${comp}_PACKAGE_SECTION libs)
    # No maintainer script: the loader cache is refreshed by the ldconfig trigger
    # (deb-ldconfig-trigger.cmake removes the scripts CPack would add).
    set(CPACK_DEBIAN_${comp}_PACKAGE_CONTROL_EXTRA ${KX_PACKAGING_DIR}/debian/triggers)
    list(APPEND components ${component})
  endforeach()
  string(CONCAT CPACK_DEBIAN_QVUSBCOMMS_DESCRIPTION
    "USB link library of the KXR88xx radio evaluation boards\n"
    "QvUsbComms carries remote calls and board events between a program and\n"
    "the KXR88xx evaluation mother board over USB (libusb), or to a simulated\n"
    "board when QVUSB_DEVICE=sim is set.")
  string(CONCAT CPACK_DEBIAN_NVRMACDLL_DESCRIPTION
    "remote-call library of the KXR88xx evaluation mother board\n"
    "NvrMacDll calls the functions of the mother board's firmware (register\n"
    "words, EEPROM, radio link) through QvUsbComms and runs the host-side\n"
    "task scheduler.")
  string(CONCAT CPACK_DEBIAN_BYTEGATE_DESCRIPTION
    "I/O port byte library for the KXR88xx parallel-port boards\n"
    "Bytegate reads and writes single bytes on parallel-port I/O addresses\n"
    "through Linux ppdev, or on a simulated port when PARPORT_DEVICE=sim is set.")
  set(CPACK_COMPONENT_NVRMACDLL_DEPENDS qvusbcomms)

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkxr88xx-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS ${components})
  string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "development files of the KXR88xx board link libraries\n"
    "C headers, pkg-config files (qvusbcomms, nvrmacdll, bytegate) and the CMake\n"
    "package KXR88xx for programs that use QvUsbComms, NvrMacDll and Bytegate\n"
    "to drive the KXR88xx evaluation boards.")

  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME kxr88xx)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION electronics)
  set(CPACK_COMPONENT_PROGRAMS_DEPENDS ${components})
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_CONTROL_EXTRA
      ${KX_PACKAGING_DIR}/postinst ${KX_PACKAGING_DIR}/postrm)
  string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "evaluation programs for the KXR88xx sub-GHz radio chips\n"
    "Programs that turn radio parameters into KXR88xx register words and write\n"
    "them to the chip through the USB mother board or the parallel-port board,\n"
    "one per chip (KXR8853, KXR8857, KXR8857-N, KXR8857-V, KXR8859, KXR8873,\n"
    "KXR8877, KXR8879), the radio-link demonstration host KXR88xxHost, and\n"
    "DevScrub, which makes an offline Windows installation forget the board's\n"
    "driver binding.\n"
    ".\n"
    "Includes the udev rule that gives the user at the seat access to the board.\n"
    "With QVUSB_DEVICE=sim every program runs against a simulated board.")

  list(APPEND components development programs)
  foreach(component IN LISTS components)
    string(TOUPPER ${component} comp)
    set(package ${CPACK_DEBIAN_${comp}_PACKAGE_NAME})
    install(FILES ${KX_PACKAGING_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL ${components})
  set(CPACK_PACKAGE_NAME kxr88xx)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${revision})
  set(CPACK_DEBIAN_PACKAGE_SOURCE kxr88xx)
  set(CPACK_PACKAGE_CONTACT "${KX_DEBIAN_MAINTAINER}")
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Installs with DESTDIR, so that install-time rules see the package's own prefix.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES TRUE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # dpkg-shlibdeps meets our own libraries here (each package is staged alone); they come
  # from no installed package, and the component dependencies above name their packages.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
  set(CPACK_POST_BUILD_SCRIPTS ${KX_PACKAGING_DIR}/deb-ldconfig-trigger.cmake)
  include(CPack)
endfunction()
