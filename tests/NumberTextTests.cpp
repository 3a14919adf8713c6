#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

TEST (NumberText, ReadsWholePlainNumbersOnly)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };

    // clang-format off
    const Case cases[] = {
        { "1.5", 1.5 }, { "-3e2", -300.0 }, { "+2", 2.0 }, { "0.1", 0.1 }, { ".5", 0.5 }, { "-0", -0.0 },
        { "", std::nullopt }, { "+", std::nullopt }, { "-", std::nullopt },
        { "+-5", std::nullopt }, { "++5", std::nullopt }, { " 1", std::nullopt }, { "1 ", std::nullopt },
        { "1,5", std::nullopt }, { "0x10", std::nullopt }, { "5 dB", std::nullopt },
        { "nan", std::nullopt }, { "inf", std::nullopt }, { "-infinity", std::nullopt }, { "1e400", std::nullopt },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto value = NumberText::toDouble (c.text);
        ASSERT_EQ (value.has_value(), c.expected.has_value()) << '"' << c.text << '"';

        if (value)
            EXPECT_EQ (*value, *c.expected) << '"' << c.text << '"';
    }
}

TEST (NumberText, FloatsReadBackExactlyAndOverflowIsRefused)
{
    // Nine significant digits identify a float: read as a float, the text gives it back exactly.
    for (const float f : { 0.1f, 16.0f * 1.0594631f, 3.4028235e38f, 1.17549435e-38f, -1234.5678f })
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", (double) f);
        EXPECT_EQ (NumberText::toFloat (text), f) << text;
    }

    EXPECT_EQ (NumberText::toFloat ("1e39"), std::nullopt);
    EXPECT_EQ (NumberText::toDouble ("1e39"), 1e39);
}
