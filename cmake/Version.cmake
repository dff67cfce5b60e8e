# The version --version prints: the project's own, and in a clone the commit it was configured
# from. A new commit (or another branch) configures again, which rebuilds only Version.cpp.
set(ZELLIVAN_COMMIT "")
find_package(Git QUIET)
# Only the source tree's own repository counts: a tarball unpacked inside another one (a home
# folder kept in git, a packaging repository) is no clone, and that repository's commit is not
# the game's.
set(zellivan_in_clone FALSE)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE git_top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  file(REAL_PATH "${CMAKE_SOURCE_DIR}" source_top)
  if(git_result EQUAL 0 AND EXISTS "${git_top}")
    file(REAL_PATH "${git_top}" git_top)
  endif()
  if(git_result EQUAL 0 AND git_top STREQUAL source_top)
    set(zellivan_in_clone TRUE)
  endif()
endif()
if(zellivan_in_clone)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE ZELLIVAN_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0)
    set(ZELLIVAN_COMMIT "")
  endif()
  # HEAD names the branch; the branch's ref (loose or packed) names the commit.
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" rev-parse --symbolic-full-name HEAD
                  OUTPUT_VARIABLE git_ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  foreach(name HEAD ${git_ref} packed-refs)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" rev-parse --path-format=absolute --git-path ${name}
                    OUTPUT_VARIABLE git_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_file AND EXISTS "${git_file}")
      set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_file}")
    endif()
  endforeach()
endif()
