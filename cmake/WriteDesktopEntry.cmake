# Run by `cmake --install` (see OrvessaDesktopEntry.cmake): writes one desktop entry for the prefix of this
# install and installs it. Reads ORVESSA_ENTRY_TEMPLATE, ORVESSA_ENTRY_NAME (the installed file's name),
# ORVESSA_ENTRY_PROGRAM and ORVESSA_ENTRY_DESTINATION (both relative to the prefix, or absolute).

if(IS_ABSOLUTE "${ORVESSA_ENTRY_PROGRAM}")
  set(program "${ORVESSA_ENTRY_PROGRAM}")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${ORVESSA_ENTRY_PROGRAM}")
endif()
if(IS_ABSOLUTE "${ORVESSA_ENTRY_DESTINATION}")
  set(destination "${ORVESSA_ENTRY_DESTINATION}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${ORVESSA_ENTRY_DESTINATION}")
endif()
cmake_path(NORMAL_PATH program)

# A line break or another control character cannot be written in an entry at all.
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
if(program MATCHES "[${first_control}-${last_control}${delete}]")
  message(FATAL_ERROR "The install prefix holds a control character, which a desktop entry cannot hold: ${program}")
endif()

# Exec: the path as one word. Left unquoted when it needs no quoting, because xdg-open's generic fallback
# runs the first word as it is written, quotes and all. Otherwise quoted, with '"', '`', '$' and '\'
# escaped inside the quotes and '%' doubled, as the desktop entry format asks.
if(program MATCHES "^[-A-Za-z0-9_./+,:@=]+$")
  set(exec "${program}")
else()
  string(REPLACE "\\" "\\\\" exec "${program}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
# The file format then escapes every backslash of a value once more.
string(REPLACE "\\" "\\\\" EXEC "${exec}")
string(REPLACE "\\" "\\\\" TRYEXEC "${program}")

# Written in a private temporary folder of this install (never in the build folder, which the user who
# installs may not be allowed to write), then installed from there like any other file.
execute_process(COMMAND mktemp -d -t orvessa-desktop-entry.XXXXXXXX
                OUTPUT_VARIABLE staging OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made ERROR_VARIABLE why)
if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${staging}")
  message(FATAL_ERROR "No temporary folder for the desktop entry ${ORVESSA_ENTRY_NAME}: ${why}")
endif()
set(output "${staging}/${ORVESSA_ENTRY_NAME}")
configure_file("${ORVESSA_ENTRY_TEMPLATE}" "${output}" @ONLY)
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${output}")
file(REMOVE_RECURSE "${staging}")
