# Run as a script (cmake -P) after the framework's helper has written the LV2 description.
#   BUNDLE       the bundle's folder (manifest.ttl, ui.ttl)
#   PLUGIN_URI   the plug-in's URI
#
# Mends the terms of the framework's description that the LV2 specification does not allow there
# (lv2_validate reports them): the UI lists ui:noUserResize, a feature, as extension data, and
# opts:interface, extension data, as an optional feature; the window is resizable and the options
# interface stays in the extension data. The factory preset stores the current program under the
# key <PLUGIN_URI:Program>, which the description never defines: it is defined as a property with
# a label. Running it again changes nothing.

# Replaces one exact piece of a file's text; stops when it is missing, unless the replacement is
# already there.
function(ostrel_replace_in file from to)
    file(READ "${file}" text)
    string(FIND "${text}" "${from}" found)

    if(found EQUAL -1)
        string(FIND "${text}" "${to}" done)

        if(done EQUAL -1)
            message(FATAL_ERROR "${file} has no '${from}':\n${text}")
        endif()

        return()
    endif()

    string(REPLACE "${from}" "${to}" text "${text}")
    file(WRITE "${file}" "${text}")
endfunction()

set(ui "${BUNDLE}/ui.ttl")
ostrel_replace_in("${ui}" "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;" "\t\topts:interface ,\n\t\tui:resize ;")
ostrel_replace_in("${ui}" "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options ;"
                          "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:options ;")

set(manifest "${BUNDLE}/manifest.ttl")
file(READ "${manifest}" text)
set(program "<${PLUGIN_URI}:Program>")

if(NOT text MATCHES "state:state \\[ ${program} ")
    message(FATAL_ERROR "${manifest}: no preset state under ${program}:\n${text}")
endif()

string(FIND "${text}" "\n${program}\n" defined)

if(defined EQUAL -1)
    file(APPEND "${manifest}" "\n${program}\n"
         "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
         "\trdfs:label \"Program\" ;\n"
         "\trdfs:comment \"The program the plug-in is set to; it has one.\" ;\n"
         "\trdfs:range xsd:int .\n")
endif()
