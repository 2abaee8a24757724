# Run by ctest: compiles a one-line file per case with the include path of the
# game library named in the case, and checks that it builds or fails as the
# layers say. -DCOMPILER, -DPATHS (the include_path_<layer>.txt files), -DWORK.

# library | header | builds?
set(cases
  "sound|game/sound/SoundManager.h|yes"
  "sound|game/core/pref_keys.h|yes"
  "sound|game/flow/UIManager.h|no"
  "services|game/rewards/AdTimeSpan.h|no"
  "core|game/services/demoads.h|no"
  "flow|game/ball/BallController.h|no"
  "ball|game/flow/UIManager.h|yes"
  "ball|game/store/cameraFollow.h|no"
  "level|game/ball/BallController.h|yes"
  "rewards|game/store/storeScroll.h|no"
  "store|game/rewards/AdTimeSpan.h|yes"
  "store|game/scene/play_scene.h|no"
  "scene|game/store/cameraFollow.h|yes")

file(MAKE_DIRECTORY ${WORK})
set(failures "")
set(n 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 layer)
  list(GET c 1 header)
  list(GET c 2 builds)
  math(EXPR n "${n} + 1")
  file(STRINGS ${PATHS}/include_path_${layer}.txt dirs)
  set(args -std=c++20 -fsyntax-only)
  foreach(d IN LISTS dirs)
    list(APPEND args -I${d})
  endforeach()
  set(source ${WORK}/case${n}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${args} ${source}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(name "game_${layer} including ${header}")
  if(builds STREQUAL "yes")
    if(NOT rc EQUAL 0)
      string(APPEND failures "${name} should build and did not:\n${err}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failures "${name} should not build, and it built\n")
  elseif(NOT err MATCHES "${header}: No such file|'${header}' file not found")
    string(APPEND failures "${name} failed, but not for want of the header:\n${err}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${n} cases: each built or failed as the layers say")
