# The eight faces of the look are free fonts from Debian's font packages, compiled into the
# plug-in so that it draws the same on every machine (see README for the families and licences).
set (QORWREN_FONT_FILES
    /usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf
    /usr/share/fonts/opentype/urw-base35/URWGothic-Demi.otf
    /usr/share/fonts/opentype/urw-base35/URWGothic-BookOblique.otf
    /usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf
    /usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf)

foreach (font IN LISTS QORWREN_FONT_FILES)
    if (NOT EXISTS "${font}")
        message (FATAL_ERROR "Font file ${font} is missing: install fonts-urw-base35, fonts-liberation and fonts-dejavu-core")
    endif ()
endforeach ()

juce_add_binary_data (qorWrenFonts
    HEADER_NAME QorFontData.h
    NAMESPACE QorFontData
    SOURCES ${QORWREN_FONT_FILES})
set_target_properties (qorWrenFonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
