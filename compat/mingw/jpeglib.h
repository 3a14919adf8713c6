// Windows (mingw-w64) builds only: the framework includes <jpeglib.h> inside a namespace of its
// own and refers to that namespace's "boolean". libjpeg-turbo's Windows configuration does not
// declare the type when <rpcndr.h> has already done so globally, so it is declared here, in the
// including scope, with the same underlying type, before the real header is read.
#ifndef OSTREL_COMPAT_MINGW_JPEGLIB_H
#define OSTREL_COMPAT_MINGW_JPEGLIB_H

typedef unsigned char boolean;

#include_next <jpeglib.h>

#endif
