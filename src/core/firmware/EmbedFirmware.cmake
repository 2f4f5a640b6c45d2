# Writes OUTPUT from TEMPLATE with the bytes of the assembled MONITOR and DEMO as C++
# initialisers. Run at build time, after the assembler has made them.
foreach(name MONITOR DEMO)
  file(READ ${${name}} hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," ${name}_BYTES "${hex}")
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
