# The libraries the program opens on first use are those whose headers it compiles against: the
# file each is opened by (the SONAME of the library the -dev package links) and the Debian package
# holding it are read here from the library found, into SystemLibraries.h. A distribution that
# moves a library's major version then fails here, not at the first fax.
find_program(CALVORA_OBJDUMP NAMES objdump REQUIRED) # binutils
find_program(CALVORA_DPKG_QUERY NAMES dpkg-query REQUIRED)
set(CALVORA_SYSTEM_LIBRARY_DEFINES "")
set(CALVORA_SYSTEM_LIBRARY_ROWS "")

# Finds the library `name` (lib<name>.so, also in the folders `ARGN`) and adds its file name as
# CALVORA_LIBRARY_<id>, its package as CALVORA_PACKAGE_<id>.
function(calvora_system_library id name)
  find_library(CALVORA_${id}_LIBRARY NAMES ${name} HINTS ${ARGN} NO_CACHE)
  set(library ${CALVORA_${id}_LIBRARY})
  if(NOT library)
    message(FATAL_ERROR "The library lib${name}.so was not found: its -dev package needs to be installed "
      "(tools/setup installs every package the build needs).")
  endif()
  execute_process(COMMAND ${CALVORA_OBJDUMP} -p ${library} OUTPUT_VARIABLE dynamic ERROR_VARIABLE why
    RESULT_VARIABLE failed)
  string(REGEX MATCH "\n[ \t]*SONAME[ \t]+([^ \t\r\n]+)" found "${dynamic}")
  set(soname "${CMAKE_MATCH_1}")
  if(failed OR NOT soname)
    message(FATAL_ERROR "The SONAME of ${library} cannot be read, so the program would not know which file "
      "to open it by. ${why}")
  endif()
  get_filename_component(folder ${library} DIRECTORY)
  file(REAL_PATH ${library} file)
  set(package "")
  foreach(path ${folder}/${soname} ${file})
    execute_process(COMMAND ${CALVORA_DPKG_QUERY} -S ${path} OUTPUT_VARIABLE owner ERROR_QUIET
      RESULT_VARIABLE unknown)
    if(NOT unknown AND owner MATCHES "^([^:, \n]+)")
      set(package ${CMAKE_MATCH_1})
      break()
    endif()
  endforeach()
  if(NOT package)
    message(FATAL_ERROR "No installed package holds ${folder}/${soname} (the SONAME of ${library}), so the "
      "message for a missing library could not name the package to install.")
  endif()
  message(STATUS "Opened on first use: ${soname} (${package})")
  set(defines "${CALVORA_SYSTEM_LIBRARY_DEFINES}")
  string(APPEND defines "#define CALVORA_LIBRARY_${id} \"${soname}\"\n")
  string(APPEND defines "#define CALVORA_PACKAGE_${id} \"${package}\"\n")
  set(CALVORA_SYSTEM_LIBRARY_DEFINES "${defines}" PARENT_SCOPE)
  set(rows "${CALVORA_SYSTEM_LIBRARY_ROWS}")
  string(APPEND rows "    X(CALVORA_LIBRARY_${id}, CALVORA_PACKAGE_${id}) \\\n")
  set(CALVORA_SYSTEM_LIBRARY_ROWS "${rows}" PARENT_SCOPE)
endfunction()
