# The system libraries under the library: found once for the build (kelmor_required REQUIRED,
# kelmor_global GLOBAL), and again by the installed package for the program that takes it
# (KelmorConfig.cmake includes this file with both empty). Kelmor::kelmor links the list
# kelmor_system_libs; kelmor_missing names what was not found.
find_package(Threads ${kelmor_required})
find_package(PkgConfig ${kelmor_required})
find_package(PNG ${kelmor_required})
find_package(JPEG ${kelmor_required})
set(kelmor_missing "")
foreach(package Threads PkgConfig PNG JPEG)
  if(NOT ${package}_FOUND)
    list(APPEND kelmor_missing ${package})
  endif()
endforeach()
# prefix and pkg-config modules: sound (Ogg Vorbis, MP3), movies (Ogg Theora), the stand-in
# layer's hosts (window, input and sound device; fonts).
set(kelmor_pkg_modules
    KELMOR_VORBISFILE "vorbisfile,vorbis,ogg"
    KELMOR_MPG123 "libmpg123"
    KELMOR_THEORA "theora,ogg"
    KELMOR_SDL2 "sdl2"
    KELMOR_FONTHOST "freetype2,fontconfig")
if(PkgConfig_FOUND)
  while(kelmor_pkg_modules)
    list(POP_FRONT kelmor_pkg_modules prefix modules)
    string(REPLACE "," ";" modules "${modules}")
    pkg_check_modules(${prefix} ${kelmor_required} IMPORTED_TARGET ${kelmor_global} ${modules})
    if(NOT ${prefix}_FOUND)
      list(APPEND kelmor_missing ${modules})
    endif()
  endwhile()
endif()
set(kelmor_system_libs Threads::Threads PNG::PNG JPEG::JPEG PkgConfig::KELMOR_VORBISFILE PkgConfig::KELMOR_MPG123
    PkgConfig::KELMOR_THEORA PkgConfig::KELMOR_SDL2 PkgConfig::KELMOR_FONTHOST ${CMAKE_DL_LIBS})
