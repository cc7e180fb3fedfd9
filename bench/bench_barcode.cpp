// Symbols encoded per second by the barcode encoder, for EAN-13 and Code 128,
// with libzint encoding the same data in the same run as the yardstick.
//
// Each of our iterations uses a new encoder, as every barcode element does.
// libzint is given its cheapest form: one symbol structure reused and cleared
// between encodings; its create-encode-delete form is measured as well.
// Compare items_per_second of the pairs:
//   BM_Ours_Ean13 / BM_Zint_Ean13, BM_Ours_Code128 / BM_Zint_Code128.

#include "encoders/barcode/clsBarCode.h"

#include <benchmark/benchmark.h>

#include "BenchSize.h"

#include <string>
#include <vector>

#ifdef HAVE_ZINT
#include <zint.h>
#endif

namespace {

std::vector<std::string> eanData()
{
    // Twelve digits; the check digit is computed by the encoder.
    std::vector<std::string> v;
    for (int i = 0; i < 256; ++i)
        v.push_back("400638" + std::to_string(100000 + i * 3571 % 900000));
    return v;
}

std::vector<std::string> code128Data()
{
    // Item codes as shops write them: letters, digits, a hyphen.
    std::vector<std::string> v;
    for (int i = 0; i < 256; ++i)
        v.push_back("ITM-" + std::to_string(1000 + i * 7919 % 90000) + "-b");
    return v;
}

void oursEncode(benchmark::State &state, const std::vector<std::string> &data, qint32 type)
{
    std::vector<QString> texts;
    for (const std::string &s : data)
        texts.push_back(QString::fromStdString(s));
    size_t i = 0;
    for (auto _ : state) {
        clsBarCode bc;
        QString pattern = bc.BarEncode(texts[i++ & 255], type, true, false);
        benchmark::DoNotOptimize(pattern);
        benchmark::DoNotOptimize(bc.pbDataCode);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Ours_Ean13(benchmark::State &state) { oursEncode(state, eanData(), clsBarCode::Ean13); }
void BM_Ours_Code128(benchmark::State &state) { oursEncode(state, code128Data(), clsBarCode::Code128); }
BENCHMARK(BM_Ours_Ean13);
BENCHMARK(BM_Ours_Code128);

#ifdef HAVE_ZINT
void zintEncode(benchmark::State &state, const std::vector<std::string> &data, int symbology)
{
    zint_symbol *symbol = ZBarcode_Create();
    size_t i = 0;
    for (auto _ : state) {
        ZBarcode_Clear(symbol);
        symbol->symbology = symbology;
        const std::string &s = data[i++ & 255];
        const int err = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(s.data()),
                                        int(s.size()));
        if (err >= ZINT_ERROR) {
            state.SkipWithError(symbol->errtxt);
            break;
        }
        benchmark::DoNotOptimize(symbol->encoded_data);
    }
    ZBarcode_Delete(symbol);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void zintCreateEncodeDelete(benchmark::State &state, const std::vector<std::string> &data, int symbology)
{
    size_t i = 0;
    for (auto _ : state) {
        zint_symbol *symbol = ZBarcode_Create();
        symbol->symbology = symbology;
        const std::string &s = data[i++ & 255];
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(s.data()), int(s.size()));
        benchmark::DoNotOptimize(symbol->encoded_data);
        ZBarcode_Delete(symbol);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Zint_Ean13(benchmark::State &state) { zintEncode(state, eanData(), BARCODE_EANX); }
void BM_Zint_Code128(benchmark::State &state) { zintEncode(state, code128Data(), BARCODE_CODE128); }
void BM_ZintNewSymbol_Ean13(benchmark::State &state)
{
    zintCreateEncodeDelete(state, eanData(), BARCODE_EANX);
}
void BM_ZintNewSymbol_Code128(benchmark::State &state)
{
    zintCreateEncodeDelete(state, code128Data(), BARCODE_CODE128);
}
BENCHMARK(BM_Zint_Ean13);
BENCHMARK(BM_Zint_Code128);
BENCHMARK(BM_ZintNewSymbol_Ean13);
BENCHMARK(BM_ZintNewSymbol_Code128);
#endif

} // namespace

BENCHMARK_MAIN();
