# Holds the platform library to its promise: it links no Qt Widgets, no
# file under src/platform/ includes a Qt Widgets header, and no file under
# src/shell/ talks to the system itself (<windows.h>, Qt's D-Bus).
#
#   cmake -DLINKS_FILE=<generated file> -DSOURCE_DIR=<project root> -P platform_without_widgets.cmake
#
# LINKS_FILE is written at configure time (tests/CMakeLists.txt): everything
# tickora_platform links, directly and through the targets it links, and
# the folders of Qt Widgets' own headers.
cmake_minimum_required(VERSION 3.22)
include(${LINKS_FILE})

set(faults)

foreach(item IN LISTS platform_links)
  if(item MATCHES "(^|[^A-Za-z])Qt[0-9]*::Widgets([^A-Za-z]|$)" OR item MATCHES "Qt[0-9]*Widgets")
    list(APPEND faults "tickora_platform links ${item}")
  endif()
endforeach()

# Every header Qt Widgets installs, by the name an include gives it.
set(widgets_headers)
foreach(dir IN LISTS widgets_include_dirs)
  if(dir MATCHES "/QtWidgets$" AND IS_DIRECTORY "${dir}")
    file(GLOB names RELATIVE "${dir}" "${dir}/*")
    list(APPEND widgets_headers ${names})
  endif()
endforeach()
if(NOT widgets_headers)
  message(FATAL_ERROR "no Qt Widgets headers found in: ${widgets_include_dirs}")
endif()

# The included names of one file, as written between the brackets or quotes.
function(included_names file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE platform_files "${SOURCE_DIR}/src/platform/*.h" "${SOURCE_DIR}/src/platform/*.cpp")
if(NOT platform_files)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}/src/platform")
endif()
foreach(file IN LISTS platform_files)
  included_names("${file}" names)
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^QtWidgets/" "" bare "${name}")
    if(name MATCHES "^QtWidgets(/|$)" OR bare IN_LIST widgets_headers)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      list(APPEND faults "${shown} includes the Qt Widgets header <${name}>")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE shell_files "${SOURCE_DIR}/src/shell/*.h" "${SOURCE_DIR}/src/shell/*.cpp")
foreach(file IN LISTS shell_files)
  included_names("${file}" names)
  foreach(name IN LISTS names)
    string(TOLOWER "${name}" lower)
    if(lower STREQUAL "windows.h" OR name STREQUAL "platform/win/windows_api.h" OR
       name MATCHES "^(QtDBus|QDBus)")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      list(APPEND faults "${shown} includes <${name}>, which belongs in src/platform/")
    endif()
  endforeach()
endforeach()

list(LENGTH platform_files platform_count)
list(LENGTH shell_files shell_count)
list(LENGTH platform_links link_count)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the platform library is not free of Widgets:\n  ${text}")
endif()
message(STATUS "tickora_platform: ${link_count} links, ${platform_count} files without Qt Widgets; "
               "${shell_count} shell files without <windows.h> or D-Bus")
