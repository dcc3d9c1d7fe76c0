# Desktop entries whose paths are those of the actual install prefix.
#
# orvessa_install_desktop_entry(<template> <file name> <program> [DESTINATION <folder under the prefix>])
# installs <template> as <file name> into share/applications (or DESTINATION), with @EXEC@ replaced by the
# Exec command of <program> (a path below the bundle folder, lib/Orvessa) and @TRYEXEC@ by its path. The
# prefix is read when `cmake --install` runs, so `--prefix ~/.local` gives entries that point into
# ~/.local. The entries form the install component "desktop-entries". The install writes nothing into the
# build folder, which may be read-only to the user who installs.
include(GNUInstallDirs)
set(ORVESSA_DESKTOP_ENTRY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WriteDesktopEntry.cmake)

function(orvessa_install_desktop_entry template file_name program)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "DESTINATION" "")
  if(NOT arg_DESTINATION)
    set(arg_DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
  install(CODE "
    set(ORVESSA_ENTRY_TEMPLATE [==[${template}]==])
    set(ORVESSA_ENTRY_NAME [==[${file_name}]==])
    set(ORVESSA_ENTRY_PROGRAM [==[${CMAKE_INSTALL_LIBDIR}/Orvessa/${program}]==])
    set(ORVESSA_ENTRY_DESTINATION [==[${arg_DESTINATION}]==])
    include([==[${ORVESSA_DESKTOP_ENTRY_SCRIPT}]==])
  " COMPONENT desktop-entries)
endfunction()
