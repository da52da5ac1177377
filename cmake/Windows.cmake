# Settings of the Windows build: sljy.exe and its tests, cross-built with MinGW-w64; tests run under
# Wine through the emulator.
enable_language(RC)

add_compile_definitions(UNICODE _UNICODE NOMINMAX WINVER=0x0601 _WIN32_WINNT=0x0601)
add_compile_options(-municode -finput-charset=UTF-8 -fexec-charset=UTF-8
                    $<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra> $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
# Windows' own DLLs only: the C and C++ runtimes and winpthreads go into the executable.
add_link_options(-static -static-libgcc -static-libstdc++)
# The executable is a download: code is compiled for size and what nothing calls is left out (core
# keeps its picture loops compiled for speed).
add_compile_options(-ffunction-sections -fdata-sections $<$<CONFIG:Release>:-Os>)
add_link_options(-Wl,--gc-sections)

include(${CMAKE_CURRENT_LIST_DIR}/delay-imports.cmake)
