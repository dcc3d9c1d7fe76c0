# Bundle folders: an application or plug-in folder with its information property list.
#
# orvessa_info_plist(<folder> IDENTIFIER <id> NAME <name> EXECUTABLE <file> [PACKAGE_TYPE <type>])
# writes <folder>/Info.plist with the bundle's identifier, name, executable, version and the App Group
# (ORVESSA_APP_GROUP) under "PrayerAppGroup". Calling it again for the same folder with the same
# arguments rewrites the same file, so the application and the widget host may both ask for the
# application's Info.plist.
set(ORVESSA_INFO_PLIST_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/Info.plist.in)

function(orvessa_info_plist folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "IDENTIFIER;NAME;EXECUTABLE;PACKAGE_TYPE" "")
  if(NOT arg_IDENTIFIER OR NOT arg_NAME OR NOT arg_EXECUTABLE)
    message(FATAL_ERROR "orvessa_info_plist: IDENTIFIER, NAME and EXECUTABLE are required")
  endif()
  if(NOT arg_PACKAGE_TYPE)
    set(arg_PACKAGE_TYPE APPL)
  endif()
  set(BUNDLE_IDENTIFIER ${arg_IDENTIFIER})
  set(BUNDLE_NAME ${arg_NAME})
  set(BUNDLE_EXECUTABLE ${arg_EXECUTABLE})
  set(BUNDLE_PACKAGE_TYPE ${arg_PACKAGE_TYPE})
  set(BUNDLE_VERSION ${PROJECT_VERSION})
  set(APP_GROUP ${ORVESSA_APP_GROUP})
  configure_file(${ORVESSA_INFO_PLIST_TEMPLATE} ${folder}/Info.plist @ONLY)
endfunction()
