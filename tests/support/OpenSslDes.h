#pragma once

#include <QByteArray>
#include <QByteArrayView>

// DES in electronic code book mode by OpenSSL's legacy provider: an independent
// implementation to check ours against. data must be a multiple of 8 bytes.
QByteArray OpenSslDesEcb(QByteArrayView key, QByteArrayView data, bool encipher);
