# Writes and installs the desktop entry; run at install time, when the prefix is known.
# In: TARNVEL_DESKTOP_IN, TARNVEL_DESKTOP_OUT, TARNVEL_BINDIR, TARNVEL_DATADIR.
set(program "${CMAKE_INSTALL_PREFIX}/${TARNVEL_BINDIR}/tarnvel")

# The Exec key: a path with reserved characters is quoted, with ", `, $ and \ escaped inside
# the quotes; the value is then a string of the entry, so every backslash is doubled once more.
string(REPLACE "%" "%%" exec "${program}")
string(REGEX MATCH "[^A-Za-z0-9/._+,=@%:-]" reserved "${exec}")
if(reserved)
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()

file(READ "${TARNVEL_DESKTOP_IN}" entry)
string(REPLACE "@TARNVEL_EXEC@" "${exec}" entry "${entry}")
file(WRITE "${TARNVEL_DESKTOP_OUT}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TARNVEL_DATADIR}/applications" TYPE FILE
     FILES "${TARNVEL_DESKTOP_OUT}")
