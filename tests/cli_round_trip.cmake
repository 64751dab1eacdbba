# Every whole degree from -200 to 850 through the real quelvarin-cli: to
# resistance, and the printed resistances back to the same degrees.
set(degrees "")
foreach(t RANGE -200 850)
  string(APPEND degrees "${t}\n")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/degrees-${SENSOR}.txt "${degrees}")
execute_process(COMMAND ${CLI} convert temp-to-ohms ${SENSOR}
  INPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/degrees-${SENSOR}.txt
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/ohms-${SENSOR}.txt RESULT_VARIABLE status1)
execute_process(COMMAND ${CLI} convert ohms-to-temp ${SENSOR}
  INPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/ohms-${SENSOR}.txt
  OUTPUT_VARIABLE back RESULT_VARIABLE status2)
if(NOT status1 EQUAL 0 OR NOT status2 EQUAL 0)
  message(FATAL_ERROR "quelvarin-cli exited with ${status1} and ${status2}")
endif()
if(NOT back STREQUAL degrees)
  message(FATAL_ERROR "round trip for ${SENSOR} differs:\n${back}")
endif()
