# A manual page made from a program's own --help text, so the page always shows the options the
# program has (they are described in one place, the program). Run as a script:
#
#   cmake -DPROGRAM=<path> -DNAME=ostrel-render -DSUMMARY="..." -DVERSION=1.2.3 -DOUT=<file.1>
#         -P cmake/MakeManPage.cmake

foreach(required PROGRAM NAME SUMMARY VERSION OUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "MakeManPage.cmake needs -D${required}=...")
    endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help
    OUTPUT_VARIABLE help
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()

# Roff: a backslash is written \e, a minus \-, and a line must not start with a control character.
function(ostrel_roff_escape text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

ostrel_roff_escape("${help}" body)
ostrel_roff_escape("${NAME}" name)
ostrel_roff_escape("${SUMMARY}" summary)
string(TOUPPER "${name}" title)

file(WRITE "${OUT}" ".TH ${title} 1 \"\" \"${name} ${VERSION}\" \"User Commands\"
.SH NAME
${name} \\- ${summary}
.SH DESCRIPTION
.nf
${body}.fi
")
