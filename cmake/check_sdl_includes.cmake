# Fails when a file of the game, the runtime, the application, the benchmarks
# or the fuzz targets includes an SDL header, other than a platform backend
# (README, "Platform backends"). A backend is a source file under runtime/
# named for SDL: sdl_*.cpp, *_sdl.cpp or Sdl*.cpp; no header includes SDL.
# Tests of the backends may drive SDL themselves.
#   cmake -DROOT=<source folder> -P cmake/check_sdl_includes.cmake
cmake_minimum_required(VERSION 3.20)
set(backend_name "^runtime/.*/(sdl_[^/]*|[^/]*_sdl|Sdl[^/]*)\\.cpp$")
# The share and vibration backends, until they carry their platform's name.
set(backends runtime/platform/Share.cpp runtime/platform/Rumble.cpp)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source folder) is not set")
endif()
set(files)
foreach(dir runtime game app bench fuzz)
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.hpp
       ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.cc ${ROOT}/${dir}/*.c ${ROOT}/${dir}/*.inl)
  list(APPEND files ${found})
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no source files under ${ROOT}")
endif()
set(strays)
set(allowed)
foreach(f ${files})
  if(f IN_LIST backends OR f MATCHES "${backend_name}")
    list(APPEND allowed ${f})
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2/)?SDL[A-Za-z0-9_]*\\.h[>\"]")
  if(lines)
    list(APPEND strays ${f})
  endif()
endforeach()
if(strays)
  foreach(f ${strays})
    message(NOTICE "SDL is included outside the backend files: ${f}")
  endforeach()
  message(FATAL_ERROR "Put the platform's code in its backend (see the README's \"Platform backends\").")
endif()
message(STATUS "SDL may be included only by: ${allowed}")
