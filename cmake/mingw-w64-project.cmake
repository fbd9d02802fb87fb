# Read after project() in a MinGW-w64 cross build (see mingw-w64-x86_64.cmake).

# Static archives only: an import library would tie the DLL to a non-system DLL.
set (CMAKE_FIND_LIBRARY_SUFFIXES .a)

# JUCE includes <jpeglib.h> itself; our wrapper settles MinGW's clash over `boolean` first.
if (PROJECT_NAME STREQUAL "qorWren")
    include_directories (BEFORE "${CMAKE_CURRENT_LIST_DIR}/../resources/mingw")
endif ()
