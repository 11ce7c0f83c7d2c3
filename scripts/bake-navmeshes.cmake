# Bakes the navigation meshes a new game needs in its first seconds and keeps
# them next to the build, so the game's first start reads them instead of
# baking in its first gameplay frame. Run after the game is linked:
#   cmake -DGAME=<haybrook> -DOUT=<folder> -P scripts/bake-navmeshes.cmake
# A failed run only warns: the game then bakes at start as before.
set(work "${OUT}.work")
file(REMOVE_RECURSE "${OUT}" "${work}")
execute_process(
  COMMAND "${GAME}" --headless --seconds 3 --quiet --data-dir "${work}"
  RESULT_VARIABLE rc
  OUTPUT_QUIET ERROR_QUIET)
file(GLOB meshes "${work}/cache/navmesh-*.bin")
if(NOT rc EQUAL 0 OR NOT meshes)
  message(WARNING "Baking the new game's navigation meshes failed (exit ${rc}); the game bakes them at start")
endif()
if(meshes)
  file(MAKE_DIRECTORY "${OUT}")
  file(COPY ${meshes} DESTINATION "${OUT}")
endif()
file(REMOVE_RECURSE "${work}")
