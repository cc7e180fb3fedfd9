# The exchange-file reader of the document editors' "Load from XML" commands:
# its own file, the rowset reader of the data-access layer (which brings the
# engines' client libraries along; nothing connects while fuzzing).
set(fuzz_units rendering/ExchangeFile.cpp platform/ado/*.cpp platform/Argon2.cpp)
set(fuzz_modules sqlite3 libpq libsodium)
