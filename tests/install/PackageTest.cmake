# Builds the Debian package into OUTPUT and checks what it holds.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND ${CPACK} -G DEB -B "${OUTPUT}" --config "${BUILD_DIR}/CPackConfig.cmake"
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
file(GLOB package "${OUTPUT}/*.deb")
list(LENGTH package count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package, found: ${package}")
endif()

execute_process(COMMAND ${DPKG_DEB} --contents ${package} OUTPUT_VARIABLE contents RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "dpkg-deb cannot read ${package}")
endif()
foreach(file ./usr/bin/tervane ./usr/bin/tervane-run ./usr/share/applications/tervane.desktop
             ./usr/share/mime/packages/tervane.xml ./usr/share/icons/hicolor/scalable/apps/tervane.svg
             ./usr/share/man/man1/tervane.1)
  if(NOT contents MATCHES " ${file}\n")
    message(FATAL_ERROR "the package lacks ${file}:\n${contents}")
  endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} --fsys-tarfile ${package} OUTPUT_FILE "${OUTPUT}/files.tar")
file(MAKE_DIRECTORY "${OUTPUT}/files")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${OUTPUT}/files.tar" WORKING_DIRECTORY "${OUTPUT}/files")
file(STRINGS "${OUTPUT}/files/usr/share/applications/tervane.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"/usr/bin/tervane\" %f")
  message(FATAL_ERROR "the packaged entry does not start /usr/bin/tervane: ${exec}")
endif()
