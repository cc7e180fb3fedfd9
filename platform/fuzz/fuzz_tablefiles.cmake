# The table reader of the list and table imports: comma-separated text and
# workbook sheets (.xlsx through libzip, .xls through libfreexl).
set(fuzz_units platform/TableFiles.cpp platform/text/Windows1252.cpp)
set(fuzz_modules libzip freexl)
