# Writes OUTPUT from TEMPLATE with the bytes of the assembled MONITOR and DEMO as C++
# initialisers, and the addresses of the free monitor's labels that the emulator watches,
# taken from the "Symbols" table that ends the monitor's LISTING. Run at build time, after
# the assembler has made them.
foreach(name MONITOR DEMO)
  file(READ ${${name}} hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," ${name}_BYTES "${hex}")
endforeach()

file(STRINGS ${LISTING} listing)
set(in_symbols FALSE)
foreach(line IN LISTS listing)
  if(line STREQUAL "Symbols")
    set(in_symbols TRUE)
  elseif(in_symbols AND line MATCHES "^ +([0-7]+)  ([A-Za-z0-9_$.]+)$")
    set(SYMBOL_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
  endif()
endforeach()
# The loop where the monitor waits for a key: from KEYWT to KEYWTE, the address after it.
foreach(label KEYWT KEYWTE)
  if(NOT DEFINED SYMBOL_${label})
    message(FATAL_ERROR "The free monitor defines no label ${label} (see the symbols in ${LISTING}).")
  endif()
endforeach()
set(KEY_WAIT_START ${SYMBOL_KEYWT})
set(KEY_WAIT_END ${SYMBOL_KEYWTE})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
