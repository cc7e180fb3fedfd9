# The template database file, the demo database file and the server table
# script, produced from the schema description in database/schema/.
add_executable(schema_generator ${CMAKE_CURRENT_SOURCE_DIR}/generators/schema_generator.cpp)
target_link_libraries(schema_generator PRIVATE tro_all)
set(schema_outputs ${ship_dir}/Tinvent.ddb ${ship_dir}/InvSQL.psw ${ship_dir}/Dinvent.ddb)
add_custom_command(OUTPUT ${schema_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ship_dir}
  COMMAND schema_generator ${ship_dir}
  DEPENDS schema_generator
  COMMENT "Writing Tinvent.ddb, Dinvent.ddb and InvSQL.psw")
list(APPEND ship_outputs ${schema_outputs})

# The same files for the tests, their password hashed with the cheap limits.
set(test_schema_outputs ${test_ship_dir}/Tinvent.ddb ${test_ship_dir}/InvSQL.psw ${test_ship_dir}/Dinvent.ddb)
add_custom_command(OUTPUT ${test_schema_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${test_ship_dir}
  COMMAND schema_generator ${test_ship_dir} --cheap-password-hash
  DEPENDS schema_generator
  COMMENT "Writing the tests' Tinvent.ddb, Dinvent.ddb and InvSQL.psw")
list(APPEND test_ship_outputs ${test_schema_outputs})
