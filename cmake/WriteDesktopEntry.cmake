# Run by `cmake --install` (see OrvessaDesktopEntry.cmake): writes one desktop entry for the prefix of this
# install and installs it. Reads ORVESSA_ENTRY_TEMPLATE, ORVESSA_ENTRY_OUTPUT, ORVESSA_ENTRY_PROGRAM and
# ORVESSA_ENTRY_DESTINATION (both relative to the prefix, or absolute).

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

# Staged per destination, so that installs into two prefixes at once do not share a file.
string(MD5 staging "$ENV{DESTDIR}${destination}")
get_filename_component(output_folder "${ORVESSA_ENTRY_OUTPUT}" DIRECTORY)
get_filename_component(output_name "${ORVESSA_ENTRY_OUTPUT}" NAME)
set(output "${output_folder}/${staging}/${output_name}")
configure_file("${ORVESSA_ENTRY_TEMPLATE}" "${output}" @ONLY)
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${output}")
