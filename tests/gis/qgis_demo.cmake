# Demo database with its network, export and comparison, then QGIS; any failing step fails the test.
file(REMOVE_RECURSE ${ARBEIT})
file(MAKE_DIRECTORY ${ARBEIT})
function(laufen)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${ARBEIT} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()
laufen(${FLUVDB} create ${ARBEIT}/demo.fdb --demo)
laufen(${FLUVGIS} ${ARBEIT}/demo.fdb ${ARBEIT}/demo.gpkg --preset 5
  --netz ${ARBEIT}/demo-netz.gpkg --gewnr-feld GEWNR --richtung ende)
laufen(${FLUVDB} vergleichen ${ARBEIT}/demo.fdb --gewnr 583412 --von 2006 --nach -1 --gpkg ${ARBEIT}/vergleich.gpkg
  --netz ${ARBEIT}/demo-netz.gpkg --gewnr-feld GEWNR --richtung ende)
laufen(/usr/bin/python3 ${SKRIPT} ${ARBEIT}/demo.gpkg ${ARBEIT}/vergleich.gpkg ${ARBEIT} ${ARBEIT}/qgis-baender.png)
