#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The extended DES form of crypt(): the setting is "_", four characters of
// iteration count and four of salt, each character a 6-bit value of
// kCryptAlphabet, least significant first. The hash is the zero block enciphered
// count times with the salt, under a key made from every byte of the password.

inline constexpr char kCryptAlphabet[] =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int kCryptSettingLength = 9;
inline constexpr int kCryptHashLength = 11;

// The 11 characters that follow the setting in crypt()'s result. The password
// ends at its first zero byte, as a C string would. Setting characters after the
// ninth are ignored; missing or foreign ones count as 0; a count of 0 runs once.
QByteArray ExtendedDesCrypt(QByteArrayView password, QByteArrayView setting);

// True when the setting's count and salt characters (those of the first nine
// that follow the "_") all belong to kCryptAlphabet.
bool IsCryptSettingAlphabet(QByteArrayView setting);
