# Writes and installs the desktop entry; run at install time, when the prefix is known.
# In: TARNVEL_DESKTOP_IN, TARNVEL_DESKTOP_OUT (a directory), TARNVEL_LAUNCHER, TARNVEL_DATADIR.
set(launcher "${CMAKE_INSTALL_PREFIX}/${TARNVEL_LAUNCHER}")

# The Exec key: a path with reserved characters is quoted, with ", `, $ and \ escaped inside
# the quotes; the value is then a string of the entry, so every backslash is doubled once more.
string(REPLACE "%" "%%" exec "${launcher}")
string(REGEX MATCH "[^A-Za-z0-9/._+,=@%:-]" reserved "${exec}")
if(reserved)
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()

# Installations into different prefixes may run at once (a package is built while the tests
# install): each writes its entry in a folder of its own.
get_filename_component(name "${TARNVEL_DESKTOP_IN}" NAME_WLE)
string(MD5 key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(entry_file "${TARNVEL_DESKTOP_OUT}/${key}/${name}")
file(READ "${TARNVEL_DESKTOP_IN}" entry)
string(REPLACE "@TARNVEL_EXEC@" "${exec}" entry "${entry}")
file(WRITE "${entry_file}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TARNVEL_DATADIR}/applications" TYPE FILE
     FILES "${entry_file}")
