# cmake --install: the library archive, the public header under include/kelmor/, the pkg-config
# module kelmor and the CMake package Kelmor (Kelmor::kelmor), which finds the same system
# libraries again through KelmorDependencies.cmake.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(kelmor_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kelmor)

install(TARGETS kelmor EXPORT KelmorTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kelmor DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT KelmorTargets NAMESPACE Kelmor:: DESTINATION ${kelmor_cmake_dir})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KelmorConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/KelmorConfig.cmake INSTALL_DESTINATION ${kelmor_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelmorConfigVersion.cmake VERSION ${PROJECT_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KelmorConfig.cmake ${PROJECT_BINARY_DIR}/KelmorConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/KelmorDependencies.cmake DESTINATION ${kelmor_cmake_dir})

# The pkg-config module: for a static archive its Libs name everything the link needs (the
# components' link files, the system libraries by Requires, and the C++ runtime for a C link).
set(kelmor_pc_links "")
foreach(link ${kelmor_component_links})
  string(APPEND kelmor_pc_links " -Wl,--undefined=${link}")
endforeach()
if(CMAKE_DL_LIBS)
  set(kelmor_pc_dl " -l${CMAKE_DL_LIBS}")
endif()
# The prefix is taken from where the file lies, so that cmake --install --prefix moves it along.
file(RELATIVE_PATH kelmor_pc_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" kelmor_pc_prefix "${kelmor_pc_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelmor.pc.in ${PROJECT_BINARY_DIR}/kelmor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelmor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
