# The module graph: each library of the layout with the folders it is built
# from and the libraries it declares (runner_module DEPS). The graph must stay
# acyclic: runner_check_module_graph fails the configure on a cycle and names
# it, and writes what each module may include for the include test
# (cmake/CheckModuleIncludes.cmake).

include_guard(GLOBAL)

function(runner_declare_module name)
  cmake_parse_arguments(D "" "" "FOLDERS;DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY RUNNER_MODULES ${name})
  set_property(GLOBAL PROPERTY RUNNER_MODULE_FOLDERS_${name} ${D_FOLDERS})
  set_property(GLOBAL PROPERTY RUNNER_MODULE_DEPS_${name} ${D_DEPS})
endfunction()

function(runner_declare_alias alias module)
  set_property(GLOBAL APPEND PROPERTY RUNNER_MODULE_ALIASES ${alias})
  set_property(GLOBAL PROPERTY RUNNER_MODULE_ALIAS_${alias} ${module})
  get_property(folders GLOBAL PROPERTY RUNNER_MODULE_FOLDERS_${module})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder IN_LIST folders)
    set_property(GLOBAL APPEND PROPERTY RUNNER_MODULE_FOLDERS_${module} ${folder})
  endif()
endfunction()

# The modules a module declares, aliases resolved; other libraries (system
# packages, imported targets) are not part of the graph.
function(_runner_module_edges module out)
  get_property(modules GLOBAL PROPERTY RUNNER_MODULES)
  get_property(aliases GLOBAL PROPERTY RUNNER_MODULE_ALIASES)
  get_property(deps GLOBAL PROPERTY RUNNER_MODULE_DEPS_${module})
  set(edges "")
  foreach(dep IN LISTS deps)
    if(dep IN_LIST aliases)
      get_property(dep GLOBAL PROPERTY RUNNER_MODULE_ALIAS_${dep})
    endif()
    if(dep IN_LIST modules AND NOT dep IN_LIST edges)
      list(APPEND edges ${dep})
    endif()
  endforeach()
  set(${out} ${edges} PARENT_SCOPE)
endfunction()

# Depth-first walk; path is the chain of modules being visited.
function(_runner_visit_module module path)
  get_property(state GLOBAL PROPERTY _RUNNER_VISIT_${module})
  if(state STREQUAL "done")
    return()
  endif()
  list(APPEND path ${module})
  if(state STREQUAL "active")
    list(FIND path ${module} first)
    list(SUBLIST path ${first} -1 cycle)
    list(JOIN cycle " -> " text)
    message(FATAL_ERROR "Module dependency cycle: ${text}\n"
                        "A module may only depend on layers below it (docs/architecture.md).")
  endif()
  set_property(GLOBAL PROPERTY _RUNNER_VISIT_${module} active)
  _runner_module_edges(${module} edges)
  set(reach ${edges})
  foreach(dep IN LISTS edges)
    _runner_visit_module(${dep} "${path}")
    get_property(below GLOBAL PROPERTY _RUNNER_REACH_${dep})
    list(APPEND reach ${below})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY _RUNNER_REACH_${module} ${reach})
  set_property(GLOBAL PROPERTY _RUNNER_VISIT_${module} done)
endfunction()

# Fails the configure on a dependency cycle; writes graph_file, a CMake
# script setting RUNNER_MODULES, RUNNER_FOLDERS_<module> and
# RUNNER_REACH_<module> (every module it depends on, directly or not).
function(runner_check_module_graph graph_file)
  get_property(modules GLOBAL PROPERTY RUNNER_MODULES)
  foreach(module IN LISTS modules)
    _runner_visit_module(${module} "")
  endforeach()
  set(text "set(RUNNER_MODULES \"${modules}\")\n")
  foreach(module IN LISTS modules)
    get_property(folders GLOBAL PROPERTY RUNNER_MODULE_FOLDERS_${module})
    get_property(reach GLOBAL PROPERTY _RUNNER_REACH_${module})
    string(APPEND text "set(RUNNER_FOLDERS_${module} \"${folders}\")\n")
    string(APPEND text "set(RUNNER_REACH_${module} \"${reach}\")\n")
  endforeach()
  file(WRITE ${graph_file} "${text}")
endfunction()
