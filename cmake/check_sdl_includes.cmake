# Fails when a file of the game, the runtime, the application, the benchmarks
# or the fuzz targets includes an SDL header, other than the platform backends
# (one file per seam and platform; README, "Platform backends"). Tests of the
# backends may drive SDL themselves.
#   cmake -DROOT=<source folder> -P cmake/check_sdl_includes.cmake
cmake_minimum_required(VERSION 3.20)
set(backends
  runtime/loop/sdl_backend.cpp
  runtime/audio/SdlAudioDevice.cpp
  runtime/platform/Share.cpp
  runtime/platform/Rumble.cpp)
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
foreach(f ${files})
  if(f IN_LIST backends)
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
message(STATUS "SDL is included only by: ${backends}")
