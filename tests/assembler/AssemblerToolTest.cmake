# tervane-asm as a user runs it: a program file and a raw image from good source, also from
# several files; from faulty source the faults with their files and lines, exit status 1
# and no output file.
# Expects TOOL and WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/good.mac ". = 1000\nSTART: MOV #1, R0\n        .WORD START\n")
file(WRITE ${WORK}/bad.mac "HALT\n  MOV R1\n  FOO\n")

execute_process(COMMAND ${TOOL} -l ${WORK}/good.lst ${WORK}/good.mac RESULT_VARIABLE status)
file(READ ${WORK}/good.bin bytes HEX)
if(NOT status EQUAL 0 OR NOT bytes STREQUAL "00020600c01501000002")
  message(FATAL_ERROR "program file: status ${status}, bytes ${bytes}")
endif()
file(READ ${WORK}/good.lst listing)
if(NOT listing MATCHES "2 001000  012700 000001         START: MOV #1, R0")
  message(FATAL_ERROR "listing:\n${listing}")
endif()

execute_process(COMMAND ${TOOL} --raw -o ${WORK}/good.img ${WORK}/good.mac RESULT_VARIABLE status)
file(READ ${WORK}/good.img bytes HEX)
if(NOT status EQUAL 0 OR NOT bytes STREQUAL "c01501000002")
  message(FATAL_ERROR "raw image: status ${status}, bytes ${bytes}")
endif()

execute_process(COMMAND ${TOOL} ${WORK}/bad.mac RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR EXISTS ${WORK}/bad.bin
   OR NOT errors MATCHES "bad.mac:2: error: expected ',' between the operands"
   OR NOT errors MATCHES "bad.mac:3: error: unknown instruction FOO")
  message(FATAL_ERROR "faulty source: status ${status}, messages:\n${errors}")
endif()

execute_process(COMMAND ${TOOL} ${WORK}/missing.mac RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 2 OR NOT errors MATCHES "cannot read .*missing.mac")
  message(FATAL_ERROR "missing source: status ${status}, messages:\n${errors}")
endif()

# A fixed stretch of memory, as a ROM is written: zeros around the code; code outside it
# is refused.
execute_process(COMMAND ${TOOL} --image 776:10 -o ${WORK}/good.rom ${WORK}/good.mac RESULT_VARIABLE status)
file(READ ${WORK}/good.rom bytes HEX)
if(NOT status EQUAL 0 OR NOT bytes STREQUAL "0000c01501000002")
  message(FATAL_ERROR "image: status ${status}, bytes ${bytes}")
endif()
execute_process(COMMAND ${TOOL} --image 1000:4 -o ${WORK}/short.rom ${WORK}/good.mac
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 2 OR EXISTS ${WORK}/short.rom OR NOT errors MATCHES "001000..001005 lies outside the image 001000..001003")
  message(FATAL_ERROR "image too small: status ${status}, messages:\n${errors}")
endif()

# Several sources are one program; a fault names its own file.
file(WRITE ${WORK}/first.mac ". = 1000\n        JMP @#NEXT\n")
file(WRITE ${WORK}/second.mac "NEXT:   HALT\n        BAR\n")
execute_process(COMMAND ${TOOL} ${WORK}/first.mac ${WORK}/second.mac RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT errors MATCHES "second.mac:2: error: unknown instruction BAR")
  message(FATAL_ERROR "several sources: status ${status}, messages:\n${errors}")
endif()
file(WRITE ${WORK}/second.mac "NEXT:   HALT\n")
execute_process(COMMAND ${TOOL} -o ${WORK}/both.bin ${WORK}/first.mac ${WORK}/second.mac RESULT_VARIABLE status)
file(READ ${WORK}/both.bin bytes HEX)
if(NOT status EQUAL 0 OR NOT bytes STREQUAL "000206005f0004020000")
  message(FATAL_ERROR "several sources: status ${status}, bytes ${bytes}")
endif()
