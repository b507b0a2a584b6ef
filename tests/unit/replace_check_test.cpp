/*
 * Tests the version-text helpers and the login retry. A version text splits on '|' into version,
 * description and language, and joins back. A translation key prints two 16-bit numbers as eight
 * upper-case hex digits. The creation time must print exactly as snprintf would with the same
 * format. The TryWithLogin cases feed a counting fake and a scripted list of attempt outcomes,
 * then compare the result, the number of attempts and how often the login was shown.
 */
#include "platform/file_version.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "platform/admin_login.h"

namespace qv {
namespace {

TEST(VersionText, SplitsIntoThreeFields) {
  // Missing fields come back empty, and only the first two bars split, so "a|b|c|d" leaves "c|d"
  // as the language.
  struct Case {
    const char* text;
    VersionFields fields;
  } cases[] = {
      {"1.2.3.4|My tool|English (United States)", {"1.2.3.4", "My tool", "English (United States)"}},
      {"||", {"", "", ""}},
      {"", {"", "", ""}},
      {"1.0||Deutsch", {"1.0", "", "Deutsch"}},
      {"1.0|x", {"1.0", "x", ""}},
      {"a|b|c|d", {"a", "b", "c|d"}},
  };
  for (const Case& c : cases) {
    const VersionFields f = SplitVersionText(c.text);
    EXPECT_EQ(f.version, c.fields.version) << c.text;
    EXPECT_EQ(f.description, c.fields.description) << c.text;
    EXPECT_EQ(f.language, c.fields.language) << c.text;
  }
  // Each pair of neighbouring fields gets one bar even when both are empty, so three empty fields
  // join to "||", which splits back to three empty fields.
  EXPECT_EQ(JoinVersionText({"1", "d", "l"}), "1|d|l");
  EXPECT_EQ(JoinVersionText({}), "||");
}

TEST(VersionText, TranslationKeyIsEightUpperCaseHexDigits) {
  // The first argument fills the high four digits and the second the low four, so 0x0409 and
  // 0x04B0 give "040904B0". Lower-case hex such as 0xabcd still prints as "ABCD", and zero pads to
  // eight digits.
  EXPECT_EQ(TranslationKey(0x0409, 0x04B0), "040904B0");
  EXPECT_EQ(TranslationKey(0x0407, 0x04E4), "040704E4");
  EXPECT_EQ(TranslationKey(0, 0), "00000000");
  EXPECT_EQ(TranslationKey(0xFFFF, 0xabcd), "FFFFABCD");
}

TEST(VersionText, CreationTimeFormat) {
  // Date and time are separated by two spaces, and single-digit fields get a leading zero, so
  // month 3 and minute 5 print as "03" and "05".
  EXPECT_EQ(FormatCreationTime(2024, 3, 7, 9, 5), "2024-03-07  09:05");
  EXPECT_EQ(FormatCreationTime(1999, 12, 31, 23, 59), "1999-12-31  23:59");
}

// The fields are written as the C library's "%04d-%02d-%02d  %02d:%02d" would:
// wider numbers keep all their digits, a negative one keeps its sign inside
// the width. Checked against snprintf itself over edge values.
TEST(VersionText, CreationTimeMatchesPrintfForEveryWidth) {
  // The values sit on each side of the two- and four-digit widths, on the negative side and at
  // both int extremes, where padding and sign handling would first differ from printf.
  const int values[] = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 30827, -1, -9, -10, -999, -1000,
                        INT32_MAX, INT32_MIN};
  for (int value : values) {
    char expected[96];
    // Day and minute stay fixed, so each row varies year, month and hour together.
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d  %02d:%02d", value, value, 7, value, 5);
    EXPECT_EQ(FormatCreationTime(value, value, 7, value, 5), expected) << value;
  }
}

// TryWithLogin: the retry pattern every fallback follows.
struct CountingLogin : LoginFallback {
  // admin is the status the fake reports; logins and askedAdmin count calls to the two overrides.
  bool admin = false;
  int logins = 0, askedAdmin = 0;
  bool IsAdministrator() override {
    ++askedAdmin;
    return admin;
  }
  void AdministratorLogin() override { ++logins; }
};

TEST(TryWithLogin, RetriesOnceAfterTheLoginForNonAdministrators) {
  struct Case {
    bool admin;
    std::vector<bool> outcomes;  // of the successive attempts
    bool result;
    int attempts, logins;
  } cases[] = {
      {false, {true}, true, 1, 0},
      {false, {false, true}, true, 2, 1},
      {false, {false, false}, false, 2, 1},
      {true, {false}, false, 1, 0},  // an administrator is never shown the login
  };
  // Only a non-administrator whose first attempt fails is shown the login and gets one more
  // attempt, and a second failure is final. An administrator's failure ends after one attempt with
  // no login.
  for (const Case& c : cases) {
    CountingLogin login;
    login.admin = c.admin;
    int attempts = 0;
    // attempts indexes the scripted outcomes, so an attempt beyond the script makes at() throw and
    // fails the test instead of reading past the list.
    const bool ok = TryWithLogin(login, [&] { return c.outcomes.at(attempts++); });
    EXPECT_EQ(ok, c.result);
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(login.logins, c.logins);
  }
}

}  // namespace
}  // namespace qv
