# Installs BUILD_DIR into a fresh STAGE with DESTDIR, as a package build does. Clearing it
# first keeps a file from an earlier install from hiding one that is no longer installed.
file(REMOVE_RECURSE "${STAGE}")
set(ENV{DESTDIR} "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Installing ${BUILD_DIR} into ${STAGE} failed (${result})")
endif()
