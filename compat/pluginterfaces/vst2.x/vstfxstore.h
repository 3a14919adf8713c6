// Bank-chunk layout of the VST 2 FXB format, as needed by the framework's VST3 wrapper when
// it writes state compatible with an earlier VST 2 version of a plug-in.
// All integers are stored big-endian in the file; the wrapper swaps them itself.
// Layout: 8 integers (32 bytes), 124 reserved bytes, then the chunk size at offset 156,
// giving 160 bytes up to and including the chunk size; the opaque chunk follows at offset 160.
#pragma once

#if defined(_MSC_VER) || defined(__MINGW32__)
 #pragma pack(push, 8)
#endif

typedef int VstInt32;

struct fxBank
{
    VstInt32 chunkMagic;    // 'CcnK'
    VstInt32 byteSize;      // size of this bank, excluding chunkMagic and byteSize
    VstInt32 fxMagic;       // 'FBCh' for an opaque chunk
    VstInt32 version;       // format version (1 or 2)
    VstInt32 fxID;          // the plug-in's four-character unique ID
    VstInt32 fxVersion;     // the plug-in's version
    VstInt32 numPrograms;
    VstInt32 currentProgram; // version 2 only
    char future[124];       // reserved, zero

    union
    {
        struct
        {
            VstInt32 size;  // chunk size in bytes
            char chunk[8];  // variable length
        } data;
    } content;
};

#if defined(_MSC_VER) || defined(__MINGW32__)
 #pragma pack(pop)
#endif

#ifdef __cplusplus
static_assert (sizeof (VstInt32) == 4, "FXB integers are 32 bits");
static_assert (__builtin_offsetof (fxBank, content) + sizeof (VstInt32) == 160,
               "the bank header is 160 bytes up to and including the chunk size");
#endif
