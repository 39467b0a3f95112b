#include "OpenSslDes.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <stdexcept>

namespace {

EVP_CIPHER *DesEcbCipher()
{
    // DES lives in the legacy provider; the default one stays loaded beside it.
    static OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER *standard = OSSL_PROVIDER_load(nullptr, "default");
    static EVP_CIPHER *cipher = legacy && standard ? EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr) : nullptr;
    if (!cipher)
        throw std::runtime_error("OpenSSL has no DES-ECB");
    return cipher;
}

} // namespace

QByteArray OpenSslDesEcb(QByteArrayView key, QByteArrayView data, bool encipher)
{
    if (key.size() != 8 || data.size() % 8 != 0)
        throw std::invalid_argument("DES takes an 8-byte key and whole blocks");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    QByteArray out(data.size(), Qt::Uninitialized);
    int written = 0;
    const bool ok =
        context &&
        EVP_CipherInit_ex2(context.get(), DesEcbCipher(), reinterpret_cast<const unsigned char *>(key.data()),
                           nullptr, encipher ? 1 : 0, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
        EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                         reinterpret_cast<const unsigned char *>(data.data()), int(data.size())) == 1 &&
        written == data.size();
    if (!ok)
        throw std::runtime_error("OpenSSL DES failed");
    return out;
}
