# The system libraries under the library: found once for the build, and again by the installed
# package for the program that takes it (KelmorConfig.cmake includes this file). Kelmor::kelmor
# links the list kelmor_system_libs.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# Sound: Ogg Vorbis and MP3 to PCM.
pkg_check_modules(KELMOR_VORBISFILE REQUIRED IMPORTED_TARGET ${kelmor_global} vorbisfile)
pkg_check_modules(KELMOR_MPG123 REQUIRED IMPORTED_TARGET ${kelmor_global} libmpg123)
# Movies: the Ogg Theora decoder.
pkg_check_modules(KELMOR_THEORA REQUIRED IMPORTED_TARGET ${kelmor_global} theora ogg)
# The stand-in layer's hosts: window, input and sound device; fonts.
pkg_check_modules(KELMOR_SDL2 REQUIRED IMPORTED_TARGET ${kelmor_global} sdl2)
pkg_check_modules(KELMOR_FONTHOST REQUIRED IMPORTED_TARGET ${kelmor_global} freetype2 fontconfig)
set(kelmor_system_libs Threads::Threads PNG::PNG JPEG::JPEG PkgConfig::KELMOR_VORBISFILE PkgConfig::KELMOR_MPG123
    PkgConfig::KELMOR_THEORA PkgConfig::KELMOR_SDL2 PkgConfig::KELMOR_FONTHOST ${CMAKE_DL_LIBS})
