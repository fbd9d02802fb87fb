# Read after project() in a MinGW-w64 cross build (see mingw-w64-x86_64.cmake).

# Static archives only: an import library would tie the DLL to a non-system DLL.
set (CMAKE_FIND_LIBRARY_SUFFIXES .a)

if (PROJECT_NAME STREQUAL "qorWren")
    # JUCE has no DirectWrite code for MinGW and draws text through GDI; say so rather than be warned.
    add_compile_definitions (JUCE_USE_DIRECTWRITE=0)
    # JUCE includes <jpeglib.h> itself; our wrapper settles MinGW's clash over `boolean` first.
    include_directories (BEFORE "${CMAKE_CURRENT_LIST_DIR}/../resources/mingw")
endif ()
