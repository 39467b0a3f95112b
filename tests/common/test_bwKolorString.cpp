#include "bwKolorString.h"

#include <gtest/gtest.h>

#include <random>

TEST(NewKolorString, WritesTheOpacityOnlyWhenNotOpaque)
{
    struct Case {
        uint32_t kolor;
        const char *text;
    };
    const Case cases[] = {
        {0x64102030, "{48, 32, 16}"},
        {0x32102030, "{48, 32, 16, 50}"},
        {0xFFFFFFFF, "{255, 255, 255, 255}"},
        {0x00000000, "{0, 0, 0, 0}"},
        {0x65FFFFFF, "{255, 255, 255, 101}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NewKolorString(Kolor(c.kolor)), QLatin1String(c.text)) << c.text;
}

TEST(KolorFromString, ReadsTheStorageText)
{
    struct Case {
        const char16_t *text;
        uint32_t kolor;
    };
    const Case cases[] = {
        {u"{48, 32, 16}", 0x64102030},
        {u"{48, 32, 16, 50}", 0x32102030},
        {u"{255, 255, 255, 255}", 0xFFFFFFFF},
        {u"{1, 2, 3, 0}", 0x00030201},          // no validity test: the colour bytes stay
        {u"{1, 2, 3, 50, 9, 9}", 0x32030201},   // further fields are ignored
        {u"{300, 2, 3}", 0x6403022C},           // 300 keeps its low byte, 44
        {u"{-1, 2, 3}", 0x640302FF},
        {u"{99999999999, 2, 3}", 0x640302FF},   // saturates at the largest 32-bit value
        {u"(48, 32, 16)", 0x64102030},          // the outer characters may be anything
        {u"x48, 32, 16y", 0x64102030},
        {u"{a, b, c}", 0x64000000},             // fields without a number read as 0
        {u"{12px, 7, 3.9}", 0x6403070C},
        {u"{48, 32, 16}}", 0x64102030},         // the last field is "16}": its leading number
        {u"{48,32,16}", 0xFFFFFFFF},            // only ", " separates fields
        {u"{48, 32,16}", 0xFFFFFFFF},
        {u"{1, 2}", 0xFFFFFFFF},                // shorter than 9 characters
        {u"{1, 2, 3", 0xFFFFFFFF},
        {u"", 0xFFFFFFFF},
        {u"{", 0xFFFFFFFF},
        {u"{aaaaaaaaaaaaaaaaaaaa}", 0xFFFFFFFF},
        {u"{\u00e9\u00e9\u00e9, \u00e9, \U0001F600}", 0x64000000},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(KolorFromString(text).value(), c.kolor) << text.toStdString();
    }
}

TEST(KolorFromString, ReadsBackEveryStorageText)
{
    std::mt19937 random(1140);
    std::vector<uint32_t> values = {0, 0xFFFFFFFF, 0x64000000, 0x00FFFFFF, 0x01000000, 0x64FFFFFF};
    for (int i = 0; i < 5000; ++i)
        values.push_back(static_cast<uint32_t>(random()));
    for (uint32_t value : values)
        EXPECT_EQ(KolorFromString(NewKolorString(Kolor(value))).value(), value) << std::hex << value;
}

TEST(ColorDisplayString, FormatsTheThreeMenuStyles)
{
    struct Case {
        uint32_t kolor;
        int style;
        const char16_t *text;
    };
    const Case cases[] = {
        {0x640080FF, 1, u"(255, 128, 0)"},
        {0x640080FF, 2, u"(1.00, 0.50, 0.00)"},
        {0x640080FF, 3, u"#FF8000"},
        {0x32FF8000, 3, u"#0080FF  50%"},
        {0x32FF8000, 1, u"(0, 128, 255)  50%"},
        {0x01030201, 2, u"(0.00, 0.01, 0.01)  1%"},
        {0x640A0B0C, 3, u"#0C0B0A"},
        {0x64FFFFFF, 2, u"(1.00, 1.00, 1.00)"},
        {0xFFFFFFFF, 1, u"\u2014"},
        {0x00FF8000, 3, u"\u2014"},
        {0x65FF8000, 2, u"\u2014"},
        {0x640080FF, 0, u"\u2014"},
        {0x640080FF, 4, u"\u2014"},
        {0x640080FF, -1, u"\u2014"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColorDisplayString(Kolor(c.kolor), c.style), QString::fromUtf16(c.text))
            << std::hex << c.kolor << " style " << c.style;
    }
}
