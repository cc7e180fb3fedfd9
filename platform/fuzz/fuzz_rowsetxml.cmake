# The rowset XML reader of the list, assembly and document files stands on the
# recordset of the data-access layer, which brings the engines' client
# libraries along (nothing connects while fuzzing).
set(fuzz_units platform/ado/*.cpp platform/Argon2.cpp)
set(fuzz_modules sqlite3 libpq libsodium)
