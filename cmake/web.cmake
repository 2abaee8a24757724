# The browser build (emcmake cmake ... -DRINGRISE_WEB_DEPS=<prefix>): SDL2,
# Bullet and SQLite come from the prefix scripts/install-web-deps fills, GL ES
# 3 is the browser's WebGL 2, and the game links into one JavaScript loader,
# one WebAssembly module and the font as preloaded data.
set(RINGRISE_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH
    "Where scripts/install-web-deps installed the browser build's libraries")
if(NOT EXISTS "${RINGRISE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${RINGRISE_WEB_DEPS}: run scripts/install-web-deps")
endif()

# There are no threads in the page (see runtime/math/host.h); a catch must
# catch, as natively.
add_compile_options(-fexceptions)
# libc++ 13 has coroutines only as std::experimental (runtime/math/std_compat.h),
# which clang 14 accepts with a notice that a later clang will not.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# The header-only libraries (stb, CLI11) from Debian's include folder, seen
# through links so that the rest of the host's headers stay out of sight.
set(web_headers ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(dir stb CLI)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${web_headers})

function(ringrise_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(PkgConfig::${name} INTERFACE ${L_INCLUDES})
  list(TRANSFORM L_LIBS PREPEND "${RINGRISE_WEB_DEPS}/lib/lib")
  list(TRANSFORM L_LIBS APPEND ".a")
  target_link_libraries(PkgConfig::${name} INTERFACE ${L_LIBS})
endfunction()
set(inc ${RINGRISE_WEB_DEPS}/include)
ringrise_web_library(SDL2 INCLUDES ${inc} ${inc}/SDL2 LIBS SDL2)
ringrise_web_library(BULLET INCLUDES ${inc}/bullet LIBS BulletDynamics BulletCollision LinearMath)
ringrise_web_library(SQLITE3 INCLUDES ${inc} LIBS sqlite3)
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
target_link_options(PkgConfig::GLES INTERFACE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The page around the program: the loader, the module, the font and index.html.
function(ringrise_web_page target)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=_main,_htons,_ntohs
    -sEXPORTED_RUNTIME_METHODS=callMain,FS
    --preload-file ${font}@${font})
  # SDL built outside emscripten's ports calls two of its JavaScript helpers
  # that nothing else pulls in. Kept out of target_link_options, which would
  # escape their '$' twice.
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
    LINK_FLAGS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=\\$autoResumeAudioContext,\\$dynCall")
  configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_BINARY_DIR}/index.html COPYONLY)
endfunction()
