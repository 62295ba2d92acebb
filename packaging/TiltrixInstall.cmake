# How the suite's programs are installed: every program to bin, and a windowed tool also
# with a menu entry and a scalable icon, both named by its application id so that desktops
# can match the running window to them.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(TILTRIX_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# A USB id as four lower-case hex digits, as sysfs shows it: 0x301 becomes 0301.
function(tiltrix_usb_id_text out_var value)
    math(EXPR number "${value}")
    if(number LESS 0 OR number GREATER 65535)
        message(FATAL_ERROR "${value} is not a 16-bit USB id")
    endif()
    # Adding 0x10000 keeps the leading zeros: 0x301 becomes 0x10301.
    math(EXPR padded "${number} + 65536" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${padded}" 3 4 text)
    set(${out_var} ${text} PARENT_SCOPE)
endfunction()

# The install test reads these global properties to know what must have landed.
function(tiltrix_install_program target)
    if(NOT TARGET ${target})
        message(FATAL_ERROR "tiltrix_install_program: there is no target ${target}")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    get_target_property(program ${target} OUTPUT_NAME)
    if(NOT program)
        set(program ${target})
    endif()
    set_property(GLOBAL APPEND PROPERTY TILTRIX_INSTALLED_PROGRAMS ${program})
endfunction()

# A command-line program: besides the program, its manual page man/<program>.1.in (with
# the suite's version put in) and the suite's bash completion under its name, which is how
# bash-completion finds it.
function(tiltrix_install_command target)
    tiltrix_install_program(${target})
    get_property(programs GLOBAL PROPERTY TILTRIX_INSTALLED_PROGRAMS)
    list(GET programs -1 program)
    set(page_source ${TILTRIX_PACKAGING_DIR}/man/${program}.1.in)
    if(NOT EXISTS ${page_source})
        message(FATAL_ERROR "tiltrix_install_command: ${program} has no manual page ${page_source}")
    endif()
    set(page ${PROJECT_BINARY_DIR}/packaging/man/${program}.1)
    configure_file(${page_source} ${page} @ONLY)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    # The USB ids go in, so that real modules' serial numbers are completed.
    tiltrix_usb_id_text(TILTRIX_COMPLETION_VENDOR "${TILTRIX_VENDOR_ID}")
    tiltrix_usb_id_text(TILTRIX_COMPLETION_TILTRIX_PRODUCT "${TILTRIX_TILTRIX_PRODUCT_ID}")
    tiltrix_usb_id_text(TILTRIX_COMPLETION_POINTRIX_PRODUCT "${TILTRIX_POINTRIX_PRODUCT_ID}")
    set(completion ${PROJECT_BINARY_DIR}/packaging/completion/tiltrix.bash)
    configure_file(${TILTRIX_PACKAGING_DIR}/completion/tiltrix.bash.in ${completion} @ONLY)
    install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME ${program})
    set_property(GLOBAL APPEND PROPERTY TILTRIX_INSTALLED_COMMANDS ${program})
endfunction()

# tiltrix_install_tool(TARGET target NAME "Name" ID org.tiltrix.Name COMMENT "..."
#                      [CATEGORIES "Main;Additional;"])
# The icon is packaging/icons/<ID>.svg.
function(tiltrix_install_tool)
    cmake_parse_arguments(PARSE_ARGV 0 TOOL "" "TARGET;NAME;ID;COMMENT;CATEGORIES" "")
    foreach(required TARGET NAME ID COMMENT)
        if(NOT TOOL_${required})
            message(FATAL_ERROR "tiltrix_install_tool: ${required} is missing")
        endif()
    endforeach()
    if(TOOL_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tiltrix_install_tool: unknown arguments ${TOOL_UNPARSED_ARGUMENTS}")
    endif()
    # A desktop file name is a reverse-DNS id; its parts may not start with a digit.
    if(NOT TOOL_ID MATCHES "^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+$")
        message(FATAL_ERROR "tiltrix_install_tool: ${TOOL_ID} is not a reverse-DNS application id")
    endif()
    if("${TOOL_NAME}${TOOL_COMMENT}" MATCHES "[\n\r]")
        message(FATAL_ERROR "tiltrix_install_tool: NAME and COMMENT of ${TOOL_ID} must be one line")
    endif()
    if(NOT TOOL_CATEGORIES)
        set(TOOL_CATEGORIES "Development;Electronics;Engineering;")
    endif()
    set(icon ${TILTRIX_PACKAGING_DIR}/icons/${TOOL_ID}.svg)
    if(NOT EXISTS ${icon})
        message(FATAL_ERROR "tiltrix_install_tool: ${TOOL_ID} has no icon ${icon}")
    endif()

    tiltrix_install_program(${TOOL_TARGET})
    get_property(programs GLOBAL PROPERTY TILTRIX_INSTALLED_PROGRAMS)
    list(GET programs -1 TOOL_PROGRAM)

    set(entry ${PROJECT_BINARY_DIR}/packaging/applications/${TOOL_ID}.desktop)
    configure_file(${TILTRIX_PACKAGING_DIR}/tool.desktop.in ${entry} @ONLY)
    install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    set_property(GLOBAL APPEND PROPERTY TILTRIX_INSTALLED_TOOLS
                 "${TOOL_PROGRAM}|${TOOL_ID}|${TOOL_NAME}")
endfunction()
