# The reading step of the marketplace sales-history import (its text, table,
# orders, numbers and dates) and the table reader it stands on.
set(fuzz_units exchange/MarketplaceFile.cpp platform/TableFiles.cpp platform/text/Windows1252.cpp)
set(fuzz_modules libzip freexl)
