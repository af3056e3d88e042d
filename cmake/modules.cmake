# One static library per floor of the source tree. A floor is a list of
# folders below src/ whose sources are globbed with all their subfolders, so
# adding a file or a folder needs no edit. A file already claimed by an
# earlier floor is not taken again. Each folder remembers its floor, so
# tests/<folder>/ links the floor it tests.
function(pm_module name dirs deps)
  get_property(claimed GLOBAL PROPERTY PM_CLAIMED_SOURCES)
  set(sources "")
  foreach(dir ${dirs})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.c)
    list(APPEND sources ${found})
    set_property(GLOBAL PROPERTY PM_MODULE_OF_${dir} ${name})
  endforeach()
  # Executables bring their own main.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(claimed)
    list(REMOVE_ITEM sources ${claimed})
  endif()
  set_property(GLOBAL APPEND PROPERTY PM_CLAIMED_SOURCES ${sources})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC ${deps})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${deps})
  endif()
  set_property(GLOBAL APPEND PROPERTY PM_ALL_MODULES ${name})
endfunction()

# The module that src/<dir> (or its nearest parent folder) belongs to.
function(pm_module_for dir out)
  set(d ${dir})
  while(d)
    get_property(m GLOBAL PROPERTY PM_MODULE_OF_${d})
    if(m)
      set(${out} ${m} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(d ${d} DIRECTORY)
  endwhile()
  set(${out} pm_all PARENT_SCOPE)
endfunction()
