// Deciphering reads settings files and the branding file, which anyone may
// edit: any text must decode without a crash, and every enciphered text must
// come back as it was.
#include "core/cipher/StoredCipher.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data),
                                            qsizetype(size / 2));
    for (const char *key : {"BrassOtters", "473615", "80697", "\x01"}) {
        const QString plain = StoredCipher::decipher(text, QLatin1String(key));
        if (plain.size() > 2 * text.size())
            std::abort();
    }
    if (!text.isEmpty() && StoredCipher::decipher(StoredCipher::encipher(text), QStringLiteral("k")) != text)
        std::abort();
    if (StoredCipher::rc4(StoredCipher::rc4(text, text), text) != text)
        std::abort();
    return 0;
}
