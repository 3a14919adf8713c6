# Windows specifics of the VST3 plug-in DLL: its version resource and a stripped release binary.

enable_language(RC)

# The framework attaches no version resource to plug-in targets, so the DLL gets ours: fixed
# file and product version a.b.c.0 and the strings Windows shows in the file's properties.
string(REPLACE "." ";" ostrel_version_parts "${OSTREL_VERSION}")
list(APPEND ostrel_version_parts 0 0 0 0)
list(SUBLIST ostrel_version_parts 0 4 ostrel_version_parts)
string(REPLACE ";" "," OSTREL_RC_VERSION_COMMAS "${ostrel_version_parts}")
set(OSTREL_RC_COMPANY "Varnhold")
set(OSTREL_RC_PRODUCT "Ostrel")
configure_file(cmake/OstrelVersion.rc.in "${CMAKE_BINARY_DIR}/OstrelVersion.rc" @ONLY)
target_sources(Ostrel_VST3 PRIVATE "${CMAKE_BINARY_DIR}/OstrelVersion.rc")

# Release DLLs carry no symbol table or debug sections (as with a native build's separate PDB).
target_link_options(Ostrel_VST3 PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
