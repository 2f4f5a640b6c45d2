# Installs the build into PREFIX and checks what landed there.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed:\n${out}")
  endif()
  # Tools that warn but succeed are failures here too.
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "${ARGN} complained:\n${out}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(share "${PREFIX}/share")
foreach(file bin/tervane bin/tervane-run share/applications/tervane.desktop share/mime/packages/tervane.xml
             share/icons/hicolor/scalable/apps/tervane.svg share/man/man1/tervane.1 share/man/man1/tervane-run.1)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(kind bin msf tap bkscript rom)
  if(NOT EXISTS "${share}/icons/hicolor/scalable/mimetypes/application-x-tervane-${kind}.svg")
    message(FATAL_ERROR "no icon for the .${kind} files")
  endif()
endforeach()

run(${DESKTOP_FILE_VALIDATE} "${share}/applications/tervane.desktop")
file(STRINGS "${share}/applications/tervane.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"${PREFIX}/bin/tervane\" %f")
  message(FATAL_ERROR "the entry does not start the installed program: ${exec}")
endif()

# The install refreshed the prefix's MIME database: each kind has its type, the generic
# extensions with a weight below the default.
file(STRINGS "${share}/mime/globs2" globs)
foreach(glob "10:application/x-tervane-bin:*.bin" "10:application/x-tervane-rom:*.rom"
             "50:application/x-tervane-msf:*.msf" "50:application/x-tervane-tap:*.tap"
             "50:application/x-tervane-bkscript:*.bkscript")
  if(NOT glob IN_LIST globs)
    message(FATAL_ERROR "the MIME database lacks ${glob}")
  endif()
endforeach()
# The entry opens the program's own types and never the generic ones.
file(STRINGS "${share}/applications/tervane.desktop" types REGEX "^MimeType=")
if(types MATCHES "octet-stream|text/plain")
  message(FATAL_ERROR "the entry claims a generic type: ${types}")
endif()
