# The Standalone's application icon, made from the mark of the Varnhold logo (the ten bars whose
# tops cut a V) in white on the window's near-black, on a rounded square: a scalable SVG and PNGs
# drawn by ImageMagick from the same outlines. Run as a script:
#
#   cmake -DARTWORK=style/VarnholdLogoArtwork.h -DPALETTE=display/GraphColours.h -DOUT_DIR=<folder> -DSIZES="48;128;256"
#         [-DCONVERT=/usr/bin/convert] -P cmake/MakeIcons.cmake
#
# Writes <OUT_DIR>/ostrel.svg and, when CONVERT is given, <OUT_DIR>/<size>/ostrel.png.

foreach(required ARTWORK PALETTE OUT_DIR SIZES)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "MakeIcons.cmake needs -D${required}=...")
    endif()
endforeach()

# The mark is the artwork's second raw string; its outlines are the path data in it.
file(READ "${ARTWORK}" artwork)
string(FIND "${artwork}" "mark = R\"svg(" mark_start)
string(FIND "${artwork}" "wordmark = R\"svg(" mark_end)
if(mark_start LESS 0 OR mark_end LESS mark_start)
    message(FATAL_ERROR "${ARTWORK} holds no mark followed by a wordmark")
endif()
math(EXPR mark_length "${mark_end} - ${mark_start}")
string(SUBSTRING "${artwork}" ${mark_start} ${mark_length} mark)
string(REGEX MATCHALL "d=\"[^\"]+\"" outlines "${mark}")
list(LENGTH outlines outline_count)
if(NOT outline_count EQUAL 10)
    message(FATAL_ERROR "expected the ten bars of the mark in ${ARTWORK}, found ${outline_count} outlines")
endif()

# The icon is a square of 103 x 103 artwork units centred on the mark (x 257.385 to 337.885,
# y 223 to 260), so the mark spans 78 % of its width, with corners rounded by 16 units.
set(view_box "246.135 190 103 103")
# The colours are the window's background (from the palette) and the mark's own fill.
file(READ "${PALETTE}" palette)
if(NOT palette MATCHES "background = 0xff([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]);")
    message(FATAL_ERROR "${PALETTE} holds no opaque background colour")
endif()
set(background "#${CMAKE_MATCH_1}")
if(NOT mark MATCHES "fill=\"(#[0-9A-Fa-f]+)\"")
    message(FATAL_ERROR "the mark in ${ARTWORK} has no fill colour")
endif()
set(foreground "${CMAKE_MATCH_1}")

file(MAKE_DIRECTORY "${OUT_DIR}")

set(svg "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
string(APPEND svg "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"${view_box}\">\n")
string(APPEND svg "  <rect x=\"246.135\" y=\"190\" width=\"103\" height=\"103\" rx=\"16\" fill=\"${background}\"/>\n")
string(APPEND svg "  <g fill=\"${foreground}\">\n")
foreach(outline IN LISTS outlines)
    string(APPEND svg "    <path ${outline}/>\n")
endforeach()
string(APPEND svg "  </g>\n</svg>\n")
file(WRITE "${OUT_DIR}/ostrel.svg" "${svg}")

if(NOT CONVERT)
    return()
endif()

# The same square drawn ten times larger (1030 px, one artwork unit = 10 px) and scaled down to
# each size, which smooths the edges.
set(draw "translate -2461.35,-1900 scale 10,10")
foreach(outline IN LISTS outlines)
    string(REGEX REPLACE "^d=\"(.*)\"$" "\\1" path "${outline}")
    string(APPEND draw " path '${path}'")
endforeach()

foreach(size IN LISTS SIZES)
    file(MAKE_DIRECTORY "${OUT_DIR}/${size}")
    execute_process(
        COMMAND "${CONVERT}" -size 1030x1030 xc:none
                -fill "${background}" -draw "roundrectangle 0,0 1029,1029 160,160"
                -fill "${foreground}" -draw "${draw}"
                -resize ${size}x${size} -strip "PNG32:${OUT_DIR}/${size}/ostrel.png"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "ImageMagick could not draw the ${size} px icon (${status})")
    endif()
endforeach()
