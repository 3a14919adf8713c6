# Run as a script (cmake -P) after the framework's helper has written the LV2 description.
#   DESCRIPTION  the bundle's dsp.ttl
#   PLUGIN_URI   the plug-in's URI
#   CLASS        its LV2 class besides lv2:Plugin, e.g. lv2:AnalyserPlugin
#   EMAIL        the maintainer's e-mail address, without "mailto:"
#
# The framework describes every plug-in that is not a synth as a plain lv2:Plugin, so hosts
# cannot file it under its kind, and writes the maintainer's e-mail as a bare relative IRI,
# which hosts resolve against the bundle into a file path. The plug-in gets its class and the
# address becomes a mailto: IRI. It is also a doap:Project, the class whose properties the
# framework gives it (doap:maintainer, doap:release). Running it again changes nothing.

file(READ "${DESCRIPTION}" description)

string(FIND "${description}" "\n<${PLUGIN_URI}>\n" blockStart)

if(blockStart EQUAL -1)
    message(FATAL_ERROR "${DESCRIPTION}: no description of <${PLUGIN_URI}>")
endif()

string(SUBSTRING "${description}" 0 ${blockStart} before)
string(SUBSTRING "${description}" ${blockStart} -1 block)
string(FIND "${block}" " .\n" blockEnd)
string(SUBSTRING "${block}" ${blockEnd} -1 after)
string(SUBSTRING "${block}" 0 ${blockEnd} block)

# Each pair: what the framework writes, and what it becomes.
set(framework_class "\ta lv2:Plugin ;\n")
set(our_class "\ta lv2:Plugin, ${CLASS}, doap:Project ;\n")
set(framework_mbox "\tfoaf:mbox <${EMAIL}> ;\n")
set(our_mbox "\tfoaf:mbox <mailto:${EMAIL}> ;\n")

foreach(line IN ITEMS class mbox)
    string(FIND "${block}" "${our_${line}}" done)
    string(FIND "${block}" "${framework_${line}}" found)

    if(done EQUAL -1 AND found EQUAL -1)
        message(FATAL_ERROR "${DESCRIPTION}: the description of <${PLUGIN_URI}> has no line '${framework_${line}}':\n${block}")
    endif()

    string(REPLACE "${framework_${line}}" "${our_${line}}" block "${block}")
endforeach()

file(WRITE "${DESCRIPTION}" "${before}${block}${after}")
