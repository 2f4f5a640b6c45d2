# Writes the desktop entry for a program at PROGRAM (an absolute path) from TEMPLATE into
# OUTPUT; run at install time, when the installed program's path is known.

# Exec: the path in double quotes, where ", `, $ and \ are escaped and % is doubled so that
# it is no field code; then the entry format's own escape doubles each backslash.
string(REPLACE "\\" "\\\\" quoted "${PROGRAM}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(TERVANE_EXEC "\"${quoted}\"")
string(REPLACE "\\" "\\\\" TERVANE_TRY_EXEC "${PROGRAM}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
