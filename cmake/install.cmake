include(CMakePackageConfigHelpers)

install(TARGETS Kelvaron EXPORT KelvaronTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(h ${KELVARON_PUBLIC_HEADERS})
  install(FILES ${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Kelvaron)
endforeach()

install(EXPORT KelvaronTargets NAMESPACE Kelvaron::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvaron)
configure_package_config_file(cmake/KelvaronConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KelvaronConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvaron)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelvaronConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelvaronConfig.cmake ${CMAKE_BINARY_DIR}/KelvaronConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvaron)

# pkg-config's ${pcfiledir} is the folder of the installed .pc file; the
# prefix lies this many levels above it, wherever the SDK is installed.
file(RELATIVE_PATH KELVARON_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" KELVARON_PC_TO_PREFIX "${KELVARON_PC_TO_PREFIX}")
configure_file(cmake/kelvaron.pc.in ${CMAKE_BINARY_DIR}/kelvaron.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kelvaron.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
