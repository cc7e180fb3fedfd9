# The document editors' loaders of exchange files, up to the point where they
# look anything up: the reader, and the step of each loader that takes the
# file's parts (purchase orders and receipts, sales documents, transfers).
set(fuzz_units rendering/ExchangeFile.cpp purchasing/PurchaseXmlParts.cpp sales/SalesXmlParts.cpp
               workorders/TransferXmlParts.cpp platform/ado/*.cpp platform/Argon2.cpp)
set(fuzz_modules sqlite3 libpq libsodium)
