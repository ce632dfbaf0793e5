# THIRD-PARTY-NOTICES.txt of the Windows folder: the list of what it ships of
# others (THIRD-PARTY-NOTICES.txt.in), the licence texts it names in brackets
# (licences/<name>.txt), and the recipe that built the Qt DLLs. Written for
# Notepad: UTF-8 with a byte-order mark, CRLF line ends.
#   menukaart_third_party_notices(OUTPUT_FILE)
include_guard(GLOBAL)

function(menukaart_third_party_notices output)
    set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    set(inputs ${here}/THIRD-PARTY-NOTICES.txt.in)
    file(READ ${here}/THIRD-PARTY-NOTICES.txt.in header)
    string(CONFIGURE "${header}" notices @ONLY)

    # Every [name] of the list has its text, and every text is named.
    string(REGEX MATCHALL "\\[[A-Za-z0-9._-]+\\]" named "${header}")
    list(REMOVE_DUPLICATES named)
    list(TRANSFORM named REPLACE "^\\[(.*)\\]$" "\\1")
    file(GLOB texts RELATIVE ${here}/licences ${here}/licences/*.txt)
    list(TRANSFORM texts REPLACE "\\.txt$" "")
    set(unnamed ${texts})
    list(REMOVE_ITEM unnamed ${named})
    set(missing ${named})
    list(REMOVE_ITEM missing ${texts})
    if(unnamed OR missing)
        message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt.in and packaging/windows/licences/ disagree: "
                            "named without a text: '${missing}'; texts nobody names: '${unnamed}'")
    endif()

    # The texts in the order the list first names them.
    foreach(name ${named})
        file(READ ${here}/licences/${name}.txt text)
        string(REGEX REPLACE "\n+$" "" text "${text}")
        string(APPEND notices "\n\n[${name}]\n\n${text}\n")
        list(APPEND inputs ${here}/licences/${name}.txt)
    endforeach()

    # The Qt DLLs' build recipe, as the LGPL asks for the scripts that build
    # the library.
    string(APPEND notices "\n\nHow the Qt DLLs were built\n--------------------------\n")
    foreach(file scripts/build-qt-windows packaging/windows/mingw-w64.cmake)
        file(READ ${PROJECT_SOURCE_DIR}/${file} text)
        string(REGEX REPLACE "\n+$" "" text "${text}")
        string(APPEND notices "\n${file}:\n\n${text}\n")
        list(APPEND inputs ${PROJECT_SOURCE_DIR}/${file})
    endforeach()

    string(REPLACE "\n" "\r\n" notices "${notices}")
    string(ASCII 239 187 191 bom)
    set(old "")
    if(EXISTS ${output})
        file(READ ${output} old)
    endif()
    if(NOT old STREQUAL "${bom}${notices}")
        file(WRITE ${output} "${bom}${notices}")
    endif()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
endfunction()
