# The manual page of a program that writes its own (ostrel-render --help=man), so the page always
# holds what the program's --help says (it is described in one place, the program). Run as a
# script:
#
#   cmake -DPROGRAM=<path> -DOUT=<file.1> -P cmake/MakeManPage.cmake
#
# The build fails if the page lacks one of the usual sections.

foreach(required PROGRAM OUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "MakeManPage.cmake needs -D${required}=...")
    endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help=man
    OUTPUT_VARIABLE page
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR page STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help=man failed (${status})")
endif()

foreach(section "NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "EXIT STATUS" "EXAMPLES")
    string(FIND "${page}" "\n.SH ${section}\n" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the manual page of ${PROGRAM} has no ${section} section")
    endif()
endforeach()

file(WRITE "${OUT}" "${page}")
