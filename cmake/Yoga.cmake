# The yoga flexbox engine as the static library `yogacore`, built from the
# copy scripts/install-deps unpacks into the dependency cache. Its sources
# never enter the work tree; without the cache the configure stops here.
include_guard(GLOBAL)

if(DEFINED ENV{YOGA_CACHE})
  set(RUNNER_YOGA_CACHE_DEFAULT $ENV{YOGA_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(RUNNER_YOGA_CACHE_DEFAULT $ENV{XDG_CACHE_HOME}/runner-deps/yoga)
else()
  set(RUNNER_YOGA_CACHE_DEFAULT $ENV{HOME}/.cache/runner-deps/yoga)
endif()
set(RUNNER_YOGA_CACHE ${RUNNER_YOGA_CACHE_DEFAULT} CACHE PATH "Folder holding the unpacked yoga sources (yoga/)")

if(NOT EXISTS ${RUNNER_YOGA_CACHE}/.complete OR NOT EXISTS ${RUNNER_YOGA_CACHE}/yoga/Yoga.h)
  message(FATAL_ERROR "yoga sources not found in ${RUNNER_YOGA_CACHE}: run scripts/install-deps first")
endif()

file(GLOB_RECURSE yoga_sources CONFIGURE_DEPENDS ${RUNNER_YOGA_CACHE}/yoga/*.cpp)
add_library(yogacore STATIC ${yoga_sources})
# Built as the engine's own project builds it; its warnings are not ours.
set_target_properties(yogacore PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON)
target_compile_options(yogacore PRIVATE -w)
# Yoga packs style values by casting floats to int and comparing back, which
# relies on the processor's answer for floats beyond the int range: not a
# fault of ours for the sanitizers to stop on.
target_compile_options(yogacore PRIVATE -fno-sanitize=float-cast-overflow)
target_include_directories(yogacore SYSTEM PUBLIC ${RUNNER_YOGA_CACHE})
