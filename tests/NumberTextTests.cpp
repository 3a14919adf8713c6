#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>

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
        // ASSERT rather than EXPECT, so a case whose presence differs stops before the expected
        // value is dereferenced below.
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
        // Nine significant digits always tell floats apart, so the text written here must read
        // back as the very same float.
        std::snprintf (text, sizeof (text), "%.9g", (double) f);
        EXPECT_EQ (NumberText::toFloat (text), f) << text;
    }

    EXPECT_EQ (NumberText::toFloat ("1e39"), std::nullopt);
    EXPECT_EQ (NumberText::toDouble ("1e39"), 1e39);
}

TEST (NumberText, WritesFixedShortestAndPlainFormsInAnyLocale)
{
    struct CommaDecimal : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };

    // Installs a global locale whose decimal point is a comma; a writer that followed the global
    // locale would write "440,0" and fail these cases.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimal));

    struct Case
    {
        juce::String written, expected;
    };

    const auto inf = std::numeric_limits<double>::infinity();

    // clang-format off
    const Case cases[] = {
        { NumberText::fixed (-1.0005, 3), "-1.000" },     { NumberText::fixed (440.0, 1), "440.0" },       { NumberText::fixed (0.25, 1), "0.2" }, // ties to even
        { NumberText::fixed (-0.04, 1), "-0.0" },        { NumberText::fixed (2.5, 0), "2" },
        { NumberText::fixed (inf, 1), "inf" },            { NumberText::fixed (-inf, 3), "-inf" },
        { NumberText::shortest (5.07003e-05f), "5.07003e-05" }, { NumberText::shortest (0.1), "0.1" },
        { NumberText::shortest (0.1f), "0.1" },           { NumberText::shortest (-100.0f), "-100" },
        { NumberText::plain (3600000.0), "3600000" },     { NumberText::plain (1.0e14), "100000000000000" },
        { NumberText::plain (1.0e15), "1e+15" },          { NumberText::plain (-12.0), "-12" },
        { NumberText::plain (-0.0), "0" },                { NumberText::plain (44100.5), "44100.5" },
        { NumberText::plain (1.0 / 3.0), "0.3333333333333333" },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (c.written, c.expected);

    // Every check above is an EXPECT, so a failure never skips this restore, and later tests run
    // in the locale they had.
    std::locale::global (previous);
}

// The one-decimal texts of the read-out were once written by a string stream in the classic
// locale; the writer gives the same text for any value.
TEST (NumberText, OneDecimalMatchesAClassicStringStream)
{
    juce::Random random (17);

    for (int i = 0; i < 100000; ++i)
    {
        // (nextDouble() - 0.5) lies in [-0.5, 0.5) and nextInt (12) - 4 in -4 .. 7, so values of
        // both signs reach from far below 0.05 up to half of 10^7.
        const auto value = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt (12) - 4);
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << std::fixed << std::setprecision (1) << value;
        ASSERT_EQ (NumberText::fixed (value, 1), juce::String (stream.str())) << value;
    }

    // Texts that look halfway; most are not exact in binary, so the expected rounding comes from
    // the stream, not from the decimal digits.
    for (const auto halfway : { 0.05, 0.15, 0.25, 0.35, 2.45, -0.05, 1108.75 })
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << std::fixed << std::setprecision (1) << halfway;
        EXPECT_EQ (NumberText::fixed (halfway, 1), juce::String (stream.str())) << halfway;
    }
}

TEST (NumberText, ShortestFormsReadBackExactly)
{
    juce::Random random (5);

    for (int i = 0; i < 10000; ++i)
    {
        // Scales of 10^-20 to 10^19 keep every value a finite float, and shortest's text must read
        // back equal to it.
        const auto f = (float) ((random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt (40) - 20));
        ASSERT_EQ (NumberText::toFloat (NumberText::shortest (f).toStdString()), f);

        // Scales of 10^-300 to 10^299 reach close to both ends of the double range.
        const auto d = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt (600) - 300);
        ASSERT_EQ (NumberText::toDouble (NumberText::shortest (d).toStdString()), d);
    }
}
