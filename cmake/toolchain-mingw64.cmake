# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model, for
# std::thread and std::mutex), run under wine. Libraries come from the prefix that
# scripts/windows-deps fills; pass it as VENDRA_WINDOWS_PREFIX (cache or environment).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(vendra_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vendra_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vendra_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${vendra_mingw}-windres)

if(NOT VENDRA_WINDOWS_PREFIX AND DEFINED ENV{VENDRA_WINDOWS_PREFIX})
  set(VENDRA_WINDOWS_PREFIX "$ENV{VENDRA_WINDOWS_PREFIX}")
endif()
set(VENDRA_WINDOWS_PREFIX "${VENDRA_WINDOWS_PREFIX}" CACHE PATH
    "Prefix of the Windows libraries built by scripts/windows-deps")
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VENDRA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${vendra_mingw} ${VENDRA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${VENDRA_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Everything static, the compiler's own runtime (libstdc++, libgcc, winpthread)
# included, so that the programs run with nothing installed beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(OPENSSL_USE_STATIC_LIBS TRUE)

# Wine runs the tests and test discovery. Its loader is not on PATH in Debian.
find_program(VENDRA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VENDRA_WINE)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(vendra_wine_prefix "$ENV{XDG_CACHE_HOME}/vendra-windows/wine")
  else()
    set(vendra_wine_prefix "$ENV{HOME}/.cache/vendra-windows/wine")
  endif()
  set(VENDRA_WINE_PREFIX "${vendra_wine_prefix}" CACHE PATH
      "Wine prefix in which the Windows tests run")
  # No debug chatter, and no offer to install wine's .NET or browser engine.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${VENDRA_WINE_PREFIX} WINEDLLOVERRIDES=mscoree,mshtml=
      ${VENDRA_WINE})
endif()
