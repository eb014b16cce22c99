/*
 * Tests that the decimal-separator check switches comma settings to a point and reports it once,
 * and that the orderly end writes comma and point back. Each test sets start-up values with
 * SetzeDezimaltrennzeichen and runs PruefeDezimaltrennzeichen on a fresh DecimalSeparatorState. It
 * then reads the result through CurrentNumberFormat, FormatOnePointOne, the C library and QLocale.
 * Messages go to a ScriptedServices that a ServicesScope installs for the fixture's lifetime, so
 * tests count and compare them. RestoreDecimalSeparator acts on the flag the preceding check left
 * in the state.
 */
#include "base/decimalsep.h"

#include "base/services.h"

#include <gtest/gtest.h>
#include <QLocale>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace vermalto {
namespace {

// Compared character for character, trailing blanks included, so any change to the shown message
// must be made here as well.
const QString kSwitchedText =
    QString::fromUtf8("Das Dezimaltrennzeichen wurde von 'Komma' nach 'Punkt' geändert!   ");
const QString kSwitchedTitle = QString::fromUtf8("Vermalto Ländereinstellung - Dezimaltrennzeichen");
const QString kRestoredText =
    QString::fromUtf8("Das Dezimalkennzeichen wurde von 'Punkt' nach 'Komma' geändert!");

// Fields are built in declaration order: services_ exists before scope_ routes calls to it, and
// state_ starts fresh in each test.
class DecimalSeparatorTest : public ::testing::Test {
  protected:
    // Start-up settings of the user: comma or point.
    static void StartWith(const char* decimal, const char* thousands) {
        // The returned success is ignored here; the test that depends on it calls
        // SetzeDezimaltrennzeichen directly.
        SetzeDezimaltrennzeichen(QString::fromUtf8(decimal), QString::fromUtf8(thousands), false);
    }

    ScriptedServices services_;
    ServicesScope scope_{services_};
    DecimalSeparatorState state_;
};

TEST_F(DecimalSeparatorTest, PointSettingsChangeNothing) {
    StartWith(".", ",");
    // With a point already set, the check only marks the state as checked and original. Restore
    // then has nothing to set back, so neither step adds a message and the thousands separator
    // stays ",".
    PruefeDezimaltrennzeichen(state_);
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_TRUE(state_.DezimaltrennerOriginal);
    EXPECT_TRUE(state_.checked);
    EXPECT_EQ(CurrentNumberFormat().numberThousands, QStringLiteral(","));

    RestoreDecimalSeparator(state_);
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(FormatOnePointOne(), QStringLiteral("1.1"));
}

TEST_F(DecimalSeparatorTest, CommaSettingsSwitchOnceAndAreSetBackAtTheEnd) {
    StartWith(",", " ");
    PruefeDezimaltrennzeichen(state_);
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].prompt, kSwitchedText);
    EXPECT_EQ(services_.messages[0].title, kSwitchedTitle);
    EXPECT_EQ(services_.messages[0].Icon(), vbExclamation);
    EXPECT_FALSE(state_.DezimaltrennerOriginal);

    EXPECT_EQ(FormatOnePointOne(), QStringLiteral("1.1"));
    // All four items now hold the point, while the blank thousands separator of the start-up
    // settings is kept.
    const NumberFormat& f = CurrentNumberFormat();
    EXPECT_EQ(f.numberDecimal, QStringLiteral("."));
    EXPECT_EQ(f.numberThousands, QStringLiteral(" "));
    EXPECT_EQ(f.currencyDecimal, QStringLiteral("."));
    EXPECT_EQ(f.currencyThousands, QStringLiteral(" "));
    // The process itself now reads and writes numbers with ".".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.1);
    EXPECT_STREQ(buffer, "1.1");
    EXPECT_DOUBLE_EQ(std::strtod("2.5", nullptr), 2.5);
    EXPECT_EQ(QLocale().toString(1.1), QStringLiteral("1.1"));

    // A second check finds the point and neither switches nor says anything.
    PruefeDezimaltrennzeichen(state_);
    EXPECT_EQ(services_.messages.size(), 1u);

    // The orderly end sets "," and "." (not what was there before) and says so, once.
    RestoreDecimalSeparator(state_);
    ASSERT_EQ(services_.messages.size(), 2u);
    EXPECT_EQ(services_.messages[1].prompt, kRestoredText);
    EXPECT_EQ(services_.messages[1].Icon(), vbInformation);
    EXPECT_TRUE(state_.DezimaltrennerOriginal);
    EXPECT_EQ(CurrentNumberFormat().numberDecimal, QStringLiteral(","));
    EXPECT_EQ(CurrentNumberFormat().numberThousands, QStringLiteral("."));
    // A second restore finds the flag already set back and adds no message.
    RestoreDecimalSeparator(state_);
    EXPECT_EQ(services_.messages.size(), 2u);
}

TEST_F(DecimalSeparatorTest, LaterChecksSwitchAgainWhileTheCommaIsBack) {
    StartWith(",", ".");
    PruefeDezimaltrennzeichen(state_);
    ASSERT_EQ(services_.messages.size(), 1u);
    // Something set the comma again while the program runs: every check switches once more and says so,
    // leaving the flag of the start-up alone.
    StartWith(",", ".");
    // The flag is forced to true so the test shows that the check reacts to the comma it finds,
    // not to the flag, and leaves the flag true.
    state_.DezimaltrennerOriginal = true;
    PruefeDezimaltrennzeichen(state_);
    EXPECT_EQ(services_.messages.size(), 2u);
    EXPECT_EQ(services_.messages[1].prompt, kSwitchedText);
    EXPECT_TRUE(state_.DezimaltrennerOriginal);
    EXPECT_EQ(FormatOnePointOne(), QStringLiteral("1.1"));
}

TEST_F(DecimalSeparatorTest, SetzeWritesAllFourItemsAndReportsSuccess) {
    EXPECT_TRUE(SetzeDezimaltrennzeichen(QStringLiteral("."), QStringLiteral(" "), true));
    const NumberFormat& f = CurrentNumberFormat();
    // Joined in the order currency decimal, currency thousands, number decimal, number thousands:
    // ".", " ", ".", " " gives ". . ".
    EXPECT_EQ(f.currencyDecimal + f.currencyThousands + f.numberDecimal + f.numberThousands,
              QStringLiteral(". . "));
    // FormatOnePointOne follows the newly stored comma at once.
    EXPECT_TRUE(SetzeDezimaltrennzeichen(QStringLiteral(","), QStringLiteral("."), false));
    EXPECT_EQ(FormatOnePointOne(), QStringLiteral("1,1"));
}

}  // namespace
}  // namespace vermalto
