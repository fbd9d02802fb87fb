# Cross build for Windows x64 with Debian's MinGW-w64 (posix threads, for std::thread and friends).
# Everything is linked statically, so the plug-in and the host test import only Windows system DLLs.
# Pass -DQORWREN_WINLIBS=<folder> with the static libraries from scripts/build-windows-libs.sh.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set (CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set (CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set (CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if (QORWREN_WINLIBS)
    list (PREPEND CMAKE_FIND_ROOT_PATH "${QORWREN_WINLIBS}")
endif ()
# Try-compile projects read this file again and need the same folders.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QORWREN_WINLIBS)

set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set (QORWREN_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set (CMAKE_EXE_LINKER_FLAGS_INIT "${QORWREN_STATIC_RUNTIME}")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "${QORWREN_STATIC_RUNTIME}")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "${QORWREN_STATIC_RUNTIME}")

# Settings that must come after the platform files, which project() reads after this file.
set (CMAKE_PROJECT_INCLUDE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-project.cmake")
