# Run by the build: the engine's model and edit folders, and tables/, include
# nothing from layout/ or draw/, and from panes/ only its record header, so
# that an edit reaches the panes through the change it reports and nothing
# else; sort/ and find/ may lay out, but reach the panes' selections the same
# way. The folders in paneless take the pane they act on from their caller and
# never look up the current one (CurrentPane). A file that breaks a rule fails
# the build, named with the line.
#
# Inputs (-D): CORE, the engine's Core folder; STAMP, the file written when the
# rule holds.
cmake_policy(VERSION 3.20)
set(floors document properties styles knots lists links text edit clip formatting tables)
set(followers sort find)
set(paneless document properties styles knots lists links text edit clip formatting tables find sort layout draw)

# Appends to broken each include of the folders' files that matches the
# pattern, except the pane record header.
function(check_includes folders pattern)
    foreach(floor IN LISTS folders)
        file(GLOB files RELATIVE ${CORE} ${CORE}/${floor}/*.h ${CORE}/${floor}/*.cpp)
        foreach(file IN LISTS files)
            file(STRINGS ${CORE}/${file} includes REGEX "${pattern}")
            foreach(include IN LISTS includes)
                if(NOT include STREQUAL "#include \"panes/paneRecords.h\"")
                    string(APPEND broken "\n  ${file}: ${include}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(broken "${broken}" PARENT_SCOPE)
endfunction()

set(broken "")
check_includes("${floors}" "^#include \"(panes|layout|draw)/")
if(broken)
    message(FATAL_ERROR "The model, edit and table folders include only panes/paneRecords.h of the "
                        "panes, layout and drawing:${broken}")
endif()
check_includes("${followers}" "^#include \"panes/")
if(broken)
    message(FATAL_ERROR "sort/ and find/ include only panes/paneRecords.h of the panes:${broken}")
endif()
foreach(floor IN LISTS paneless)
    file(GLOB files RELATIVE ${CORE} ${CORE}/${floor}/*.h ${CORE}/${floor}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${CORE}/${file} lookups REGEX "(^|[^A-Za-z_])CurrentPane\\(")
        foreach(lookup IN LISTS lookups)
            string(STRIP "${lookup}" lookup)
            string(APPEND broken "\n  ${file}: ${lookup}")
        endforeach()
    endforeach()
endforeach()
if(broken)
    message(FATAL_ERROR "These folders take their pane from the caller, never CurrentPane:${broken}")
endif()
file(TOUCH ${STAMP})
