# Demo database with its network; fluvgis writes the project for every water
# body and the map sheets of two as a PDF; then QGIS and poppler check them.
file(REMOVE_RECURSE ${ARBEIT})
file(MAKE_DIRECTORY ${ARBEIT})
function(laufen)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${ARBEIT} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()
laufen(${FLUVDB} create ${ARBEIT}/demo.fdb --demo)
laufen(${FLUVGIS} ${ARBEIT}/demo.fdb ${ARBEIT}/demo.gpkg --netz ${ARBEIT}/demo-netz.gpkg --gewnr-feld GEWNR
  --richtung ende --projekt ${ARBEIT}/demo.qgz)
file(MAKE_DIRECTORY ${ARBEIT}/blaetter)
laufen(${FLUVGIS} ${ARBEIT}/demo.fdb ${ARBEIT}/blaetter/zwei.gpkg --netz ${ARBEIT}/demo-netz.gpkg --gewnr-feld GEWNR
  --richtung ende --gewnr 58342 --gewnr 583412 --pdf ${ARBEIT}/blaetter/zwei.pdf)
laufen(/usr/bin/python3 ${SKRIPT} ${ARBEIT}/demo.qgz ${ARBEIT}/blaetter/zwei.pdf ${ARBEIT} ${ARBEIT}/karte-pdf.png)
