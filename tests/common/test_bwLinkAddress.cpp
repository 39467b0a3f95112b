#include "bwLinkAddress.h"

#include <gtest/gtest.h>

TEST(LinkAddress, WwwAddressesGainTheWebScheme)
{
    const struct
    {
        const char *text;
        const char *normalized;
    } cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"WWW.Example.COM/Path", "http://www.Example.COM/Path"},
        {"wWw.", "http://www."},
        {"www", "www"},
        {"wwwx.example.com", "wwwx.example.com"},
        {"https://www.example.com", "https://www.example.com"},
        {" www.example.com", " www.example.com"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeWwwLink(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized)) << c.text;
}
