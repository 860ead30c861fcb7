/*
 * Checks two message helpers: displayText, which ends a message with a full stop or leaves it as
 * it is depending on its last character, and innermostMessage, which digs through exceptions
 * nested with std::throw_with_nested down to the deepest one's text.
 */
#include "core/MessageText.h"
#include "core/AppError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct FullStopCase {
    const char* message;
    const char* shown;
};

class DisplayFullStop : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(DisplayFullStop, FollowsTheLastCharactersCode) {
    EXPECT_EQ(core::displayText(QString::fromUtf8(GetParam().message)),
              QString::fromUtf8(GetParam().shown));
}

// A full stop is added after a letter, a digit, the trailing two-byte UTF-8 character, '=', ':',
// '/', '}' or ']'. Text ending in '.', a quote, a space, ')', '!', '#', '%', ',', '-' or '*' stays
// as it is, and the empty message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFullStop,
    ::testing::Values(
        FullStopCase{"Companie inexistenta", "Companie inexistenta."},
        FullStopCase{"Eroare 42", "Eroare 42."}, FullStopCase{"DataCh=", "DataCh=."},
        FullStopCase{"Cod:", "Cod:."}, FullStopCase{"a/b", "a/b."}, FullStopCase{"{x}", "{x}."},
        FullStopCase{"[ok]", "[ok]."}, FullStopCase{"Stefan \xC8\x98", "Stefan \xC8\x98."},
        FullStopCase{"Nu s-a ales nici un fisier...", "Nu s-a ales nici un fisier..."},
        FullStopCase{"trebuie \"xlsx\"", "trebuie \"xlsx\""},
        FullStopCase{"cu spatiu ", "cu spatiu "}, FullStopCase{"(paranteza)", "(paranteza)"},
        FullStopCase{"Atentie!", "Atentie!"}, FullStopCase{"#", "#"}, FullStopCase{"100%", "100%"},
        FullStopCase{"a,", "a,"}, FullStopCase{"a-", "a-"}, FullStopCase{"a*", "a*"},
        FullStopCase{"", ""}));

TEST(InnermostMessage, IsTheDeepestNestedError) {
    try {
        try {
            try {
                throw core::AppError(QString::fromUtf8("cauza \xC8\x99i efectul"));
            } catch (...) {
                std::throw_with_nested(std::runtime_error("middle"));
            }
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& e) {
        // The AppError sits under the 'middle' and 'outer' layers, yet its own text comes back. A
        // plain exception with nothing nested gives its own what().
        EXPECT_EQ(core::innermostMessage(e), QStringLiteral("cauza \u0219i efectul"));
    }
    EXPECT_EQ(core::innermostMessage(std::runtime_error("plain")), QStringLiteral("plain"));
}

} // namespace
