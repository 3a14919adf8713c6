# Run as a script (cmake -P) after the framework's helper has written the LV2 description.
#   DESCRIPTION  the bundle's dsp.ttl
#   PARAMETER    the parameter's name in the description, e.g. plug:res
#   NAMES        the header of the resolution table (engine/Resolution.h): each row
#                "{ bands, bank size, "name" }," on a line of its own, one per step from 0
#
# The framework gives a stepped parameter's scale points normalised values (0 to 1) labelled with
# their number text, while it declares the real range; a host building a list from them reaches
# only the first and last step. The scale points become the real steps 0 .. n - 1 with the names.
# The framework also gives the parameter lv2:portProperty lv2:enumeration, a property of ports
# only, which is left out.

file(READ "${DESCRIPTION}" description)
file(STRINGS "${NAMES}" rows REGEX "^[ \t]*{ *[0-9]+, *[0-9]+, *\"[^\"]+\" *},")
string(REGEX MATCHALL "\"[^\"]+\"" names "${rows}")
list(LENGTH names numNames)

string(FIND "${description}" "\n${PARAMETER}\n" blockStart)

if(blockStart EQUAL -1 OR numNames EQUAL 0)
    message(FATAL_ERROR "${DESCRIPTION}: no ${PARAMETER}, or no names in ${NAMES}")
endif()

string(SUBSTRING "${description}" 0 ${blockStart} before)
string(SUBSTRING "${description}" ${blockStart} -1 block)
string(FIND "${block}" " .\n" blockEnd)
math(EXPR blockEnd "${blockEnd} + 3")
string(SUBSTRING "${block}" ${blockEnd} -1 after)
string(SUBSTRING "${block}" 0 ${blockEnd} block)

# The range must be the steps the names stand for.
math(EXPR lastStep "${numNames} - 1")

if(NOT block MATCHES "\tlv2:minimum 0 ;\n\tlv2:maximum ${lastStep}[\t ]*;\n(\tlv2:portProperty lv2:enumeration ;\n)?\tlv2:scalePoint ")
    message(FATAL_ERROR "${DESCRIPTION}: ${PARAMETER} is not an enumeration from 0 to ${lastStep}:\n${block}")
endif()

string(REPLACE "\tlv2:portProperty lv2:enumeration ;\n" "" block "${block}")
string(FIND "${block}" "\tlv2:scalePoint " pointsStart)
string(SUBSTRING "${block}" 0 ${pointsStart} block)

set(points "")
set(step 0)

foreach(name IN LISTS names)
    if(step GREATER 0)
        string(APPEND points ", ")
    endif()

    string(APPEND points "[\n\t\trdfs:label ${name} ;\n\t\trdf:value ${step} ;\n\t]")
    math(EXPR step "${step} + 1")
endforeach()

file(WRITE "${DESCRIPTION}" "${before}${block}\tlv2:scalePoint ${points} .\n${after}")
