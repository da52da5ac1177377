# Windows' DLLs that are not KnownDLLs are looked for in the program's own folder first when they are
# imported the usual way, before any code of ours runs: a DLL of that name in the Downloads or
# temporary folder beside the program would be loaded in its place. These are delay-loaded instead,
# so they are loaded on first use, after the process entry has limited the search to System32.
#
# GNU ld has no /DELAYLOAD: a delay-import library is made with dlltool from a .def file that lists
# the DLL's exports, read here from MinGW-w64's own import library.
find_program(MINGW_NM NAMES x86_64-w64-mingw32-nm REQUIRED)
find_program(MINGW_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
set(delay_import_dir ${CMAKE_BINARY_DIR}/delay-imports)
file(MAKE_DIRECTORY ${delay_import_dir})

# Sets <name>_delay_lib to the delay-import library of lib<name>.a for <dll>, and writes
# <name>.exports: the export names, one a line, for the tests' stand-in DLLs.
function(sljy_delay_import name dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${name}.a
                  OUTPUT_VARIABLE import_lib OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${MINGW_NM} ${import_lib} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]* I __imp_[^\n]+" imports "${symbols}")
  set(def "LIBRARY ${dll}\nEXPORTS\n")
  set(exports "")
  foreach(line IN LISTS imports)
    string(REGEX REPLACE ".* I __imp_" "" export "${line}")
    # An export without a code thunk is data, which cannot be delay-loaded.
    string(FIND "${symbols}" " T ${export}\n" code)
    if(code EQUAL -1)
      string(APPEND def "${export} DATA\n")
    else()
      string(APPEND def "${export}\n")
    endif()
    string(APPEND exports "${export}\n")
  endforeach()
  if(exports STREQUAL "")
    message(FATAL_ERROR "no exports found in ${import_lib}")
  endif()
  set(lib ${delay_import_dir}/lib${name}_delay.a)
  file(WRITE ${delay_import_dir}/${name}.def "${def}")
  file(WRITE ${delay_import_dir}/${name}.exports "${exports}")
  execute_process(COMMAND ${MINGW_DLLTOOL} -d ${delay_import_dir}/${name}.def -D ${dll} -y ${lib}
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${name}_delay_lib ${lib} PARENT_SCOPE)
endfunction()

sljy_delay_import(version VERSION.dll)
sljy_delay_import(urlmon urlmon.dll)
sljy_delay_import(winhttp WINHTTP.dll)
sljy_delay_import(wininet WININET.dll)
