# The publisher's name, version and icon in SETUP.EXE, chosen when the build
# is configured; the sources stay as they are. The defaults give the
# launcher's own record and icon.
#
#   -DSETUP_ICON=file.ico         the program's icon (default res/setup.ico)
#   -DSETUP_COMPANY="..."         CompanyName (default: the record has none)
#   -DSETUP_PRODUCT="..."         ProductName
#   -DSETUP_DESCRIPTION="..."     FileDescription (Explorer shows it as the
#                                 file's description)
#   -DSETUP_VERSION=2.1.0.0       FILEVERSION and PRODUCTVERSION (one to four
#                                 numbers up to 65535) and the FileVersion and
#                                 ProductVersion strings, as written
#   -DSETUP_DIST_DIR=dir          where SETUP.EXE is written (default
#                                 dist/win32 or dist/win64)
#
# The values reach res/launcher.rc through the generated branding.h.

set(SETUP_ICON "${CMAKE_SOURCE_DIR}/res/setup.ico" CACHE FILEPATH "Icon of SETUP.EXE")
set(SETUP_COMPANY "" CACHE STRING "CompanyName of the version record; empty: none")
set(SETUP_PRODUCT "Corvane CD document launcher" CACHE STRING "ProductName of the version record")
set(SETUP_DESCRIPTION "Document launcher" CACHE STRING "FileDescription of the version record")
set(SETUP_VERSION "1.0.0.0" CACHE STRING "File and product version, one to four numbers")
set(SETUP_DIST_DIR "${CMAKE_SOURCE_DIR}/dist/${DIST_NAME}" CACHE PATH "Folder of the built SETUP.EXE")

if(NOT EXISTS "${SETUP_ICON}" OR IS_DIRECTORY "${SETUP_ICON}")
    message(FATAL_ERROR "SETUP_ICON: no icon file ${SETUP_ICON}")
endif()

# A text as a string literal of the resource script: a quote is doubled and
# a backslash escaped; a line break has no place in a version record.
function(setup_rc_string out option value)
    if(value MATCHES "[\r\n]")
        message(FATAL_ERROR "${option}: a line break cannot go into the version record")
    endif()
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\"\"" value "${value}")
    set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

foreach(option SETUP_PRODUCT SETUP_DESCRIPTION)
    if(${option} STREQUAL "")
        message(FATAL_ERROR "${option} must not be empty: Explorer shows it for SETUP.EXE")
    endif()
endforeach()

if(NOT SETUP_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
    message(FATAL_ERROR "SETUP_VERSION: \"${SETUP_VERSION}\" is not one to four numbers joined by dots (2.1.0.0)")
endif()
string(REPLACE "." ";" SETUP_VERSION_PARTS "${SETUP_VERSION}")
list(LENGTH SETUP_VERSION_PARTS SETUP_VERSION_COUNT)
while(SETUP_VERSION_COUNT LESS 4)
    list(APPEND SETUP_VERSION_PARTS 0)
    math(EXPR SETUP_VERSION_COUNT "${SETUP_VERSION_COUNT} + 1")
endwhile()
foreach(part IN LISTS SETUP_VERSION_PARTS)
    if(part GREATER 65535)
        message(FATAL_ERROR "SETUP_VERSION: ${part} is over 65535, the most a version number holds")
    endif()
endforeach()
string(REPLACE ";" "," SETUP_VERSION_BIN "${SETUP_VERSION_PARTS}")

setup_rc_string(SETUP_ICON_RC SETUP_ICON "${SETUP_ICON}")
setup_rc_string(SETUP_PRODUCT_RC SETUP_PRODUCT "${SETUP_PRODUCT}")
setup_rc_string(SETUP_DESCRIPTION_RC SETUP_DESCRIPTION "${SETUP_DESCRIPTION}")
setup_rc_string(SETUP_VERSION_RC SETUP_VERSION "${SETUP_VERSION}")
if(SETUP_COMPANY STREQUAL "")
    set(SETUP_COMPANY_LINE "// no CompanyName")
else()
    setup_rc_string(SETUP_COMPANY_RC SETUP_COMPANY "${SETUP_COMPANY}")
    set(SETUP_COMPANY_LINE "#define SETUP_COMPANY_STR ${SETUP_COMPANY_RC}")
endif()

set(SETUP_BRANDING_DIR "${CMAKE_BINARY_DIR}/branding")
set(SETUP_BRANDING_HEADER "${SETUP_BRANDING_DIR}/branding.h")
configure_file("${CMAKE_SOURCE_DIR}/res/branding.h.in" "${SETUP_BRANDING_HEADER}" @ONLY)
