# What `cmake --install` and `cpack -G DEB` put on a machine: the board link
# libraries (versioned, with headers, pkg-config files and a CMake package), every
# program, a menu entry and icon per windowed program, and the udev rule.
#
#   <prefix>/bin                          programs
#   <prefix>/<libdir>                     libQvUsbComms.so.1, libNvrMacDll.so.1, libBytegate.so.1
#   <prefix>/include/kxr88xx              QvUsbComms.h, NvrMacDll.h, Bytegate.h, kx/msghook.h
#   <prefix>/<libdir>/pkgconfig           qvusbcomms.pc, nvrmacdll.pc, bytegate.pc (written at
#                                         install time for the prefix installed into)
#   <prefix>/<libdir>/cmake/KXR88xx       find_package(KXR88xx COMPONENTS ...)
#   <prefix>/share/applications, icons    menu entries
#   <prefix>/lib/udev/rules.d             the board's uaccess rule
#
# Components: "runtime" (libraries, programs, menu entries, udev rule) and
# "development" (headers, unversioned library links, pkg-config and CMake files).
include(CMakePackageConfigHelpers)

set(KX_LIB_VERSION 1.0.0)
set(KX_LIB_SOVERSION 1)
set(KX_PUBLIC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kxr88xx)
set(KX_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Where the udev rule is installed, relative to the prefix (udev reads <prefix>/lib/udev/rules.d for /usr and /usr/local)")
set(KX_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/packaging)

# kx_install_program(<target> [WINDOWED] [TITLE <text>] [COMMENT <text>] [ICON_TEXT <text>])
# Installs a program into <prefix>/bin. WINDOWED adds a menu entry (<target>.desktop,
# started by the program's name) and an icon labelled ICON_TEXT. The defaults suit an
# evaluation program named kxrNNNN...-eval.
function(kx_install_program target)
  cmake_parse_arguments(I "WINDOWED" "TITLE;COMMENT;ICON_TEXT" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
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
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
  install(FILES ${out}/${target}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
  set_property(GLOBAL APPEND PROPERTY KX_WINDOWED_PROGRAMS ${target})
endfunction()

# The board link libraries: versions, install rules, pkg-config files, the CMake
# package, the install checks and the Debian package. Called once, at the end of
# the top CMakeLists.txt.
function(kx_install_suite)
  set(libs QvUsbComms NvrMacDll Bytegate)
  set_target_properties(${libs} PROPERTIES
    VERSION ${KX_LIB_VERSION} SOVERSION ${KX_LIB_SOVERSION}
    # Only NvrMacDll loads one of ours (QvUsbComms, beside it); the others
    # carry no search path into a system library folder.
    INSTALL_RPATH "")
  set_target_properties(NvrMacDll PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${libs} EXPORT KXR88xxTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    INCLUDES DESTINATION ${KX_PUBLIC_INCLUDEDIR})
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
          DESTINATION ${KX_UDEV_RULES_DIR} COMPONENT runtime)

  # The programs that kx_add_eval_program does not make.
  if(TARGET KXR88xxHost)
    kx_install_program(KXR88xxHost WINDOWED TITLE "KXR88xx radio-link host"
      COMMENT "Radio-link demonstration host: link events, link configuration download"
      ICON_TEXT "Host")
  endif()
  kx_install_program(DevScrub)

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

  kx_debian_package()
endfunction()

# cpack -G DEB in the build folder: kxr88xx_<version>_<arch>.deb, its dependencies
# from dpkg-shlibdeps, the udev rule loaded by its postinst.
function(kx_debian_package)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME kxr88xx)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "KXR88xx suite maintainers <kxr88xx@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "KXR88xx sub-GHz radio evaluation programs, radio-link host and board link libraries")
  set(CPACK_PACKAGE_DESCRIPTION
      "Evaluation programs that turn radio parameters into KXR88xx register words and write them to\
 the chip through the USB mother board or the parallel-port board, the radio-link demonstration\
 host, DevScrub, and the board link libraries QvUsbComms, NvrMacDll and Bytegate with their\
 headers, pkg-config files and CMake package. Includes the udev rule that gives the user at\
 the seat access to the board.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Installs with DESTDIR, so that install-time rules see the package's own prefix.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES TRUE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
      ${KX_PACKAGING_DIR}/postinst ${KX_PACKAGING_DIR}/postrm ${KX_PACKAGING_DIR}/triggers)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
  include(CPack)
endfunction()
