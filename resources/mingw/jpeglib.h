/*  Put ahead of libjpeg's own jpeglib.h in the Windows cross build.

    MinGW's <rpcndr.h>, which <windows.h> reads, already defines `boolean` as unsigned char, so
    libjpeg's Windows configuration leaves out its own definition. JUCE includes the library
    inside a namespace of its own and then names that namespace's `boolean`: give it the same
    type, so that the library and its callers agree.
*/
#pragma GCC system_header

#if defined (__cplusplus) && defined (__RPCNDR_H__)
typedef ::boolean boolean;
#endif

#include_next <jpeglib.h>
