// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>

#include "tests/windows/TestFolders.h"
#include "windows/SkinFolders.h"

namespace {

// One setting of the variable and the skins folder it must lead to.
struct DefaultCase {
  const char* xdgDataHome;  // null: unset
  const char* expected;     // "~" stands for the home folder
};

class DefaultSkinsDirectory : public testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultSkinsDirectory, FollowsXdgDataHome) {
  // HOME is fixed so that the expected paths do not depend on the account running the tests.
  ScopedEnv home("HOME", "/home/tester");
  const DefaultCase& c = GetParam();
  // A null pointer is passed on as a null QByteArray, the form that stands for an unset variable.
  ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome ? QByteArray(c.xdgDataHome) : QByteArray());
  QString expected = QString::fromLatin1(c.expected);
  // For example, "~/.local/share/velmora/skins/" becomes
  // "/home/tester/.local/share/velmora/skins/".
  expected.replace(QLatin1Char('~'), QStringLiteral("/home/tester"));
  EXPECT_EQ(SkinFolders::DefaultSkinsDirectory(), expected);
}

// The first two cases differ only in the last '/', which must not be doubled in the result.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultSkinsDirectory,
                         testing::Values(DefaultCase{"/data/home", "/data/home/velmora/skins/"},
                                         DefaultCase{"/data/home/", "/data/home/velmora/skins/"},
                                         DefaultCase{nullptr, "~/.local/share/velmora/skins/"},
                                         DefaultCase{"", "~/.local/share/velmora/skins/"},
                                         // XDG base-directory rules ignore relative paths.
                                         DefaultCase{"relative/data",
                                                     "~/.local/share/velmora/skins/"}));

// Mixes everything a skins folder may hold. Only visible folders and visible links that lead to a
// folder may come back, sorted by name.
TEST(SkinFoldersList, SubFoldersAndLinksToFoldersByName) {
  TestFolders t;
  ASSERT_TRUE(t.Valid());
  t.Folder(QStringLiteral("skins/zulu"));
  t.Folder(QStringLiteral("skins/Alpha"));
  t.Folder(QStringLiteral("skins/beta"));
  t.Folder(QStringLiteral("skins/none"));
  t.Folder(QStringLiteral("skins/.hidden"));
  t.File(QStringLiteral("skins/main.bmp"));
  t.File(QStringLiteral("skins/readme"));
  t.Folder(QStringLiteral("elsewhere/real"));
  // The target lies outside the skins folder, and the entry goes by the link's name, "linked", not
  // by "real".
  t.Link(QStringLiteral("skins/linked"), t.Path(QStringLiteral("elsewhere/real")));
  t.Link(QStringLiteral("skins/.dotlink"), t.Path(QStringLiteral("elsewhere/real")));
  // A link counts as what it leads to: this one ends at a file and the next at nothing, so neither
  // is listed.
  t.Link(QStringLiteral("skins/tofile"), t.Path(QStringLiteral("skins/readme")));
  t.Link(QStringLiteral("skins/broken"), t.Path(QStringLiteral("gone")));

  const QStringList expected = {QStringLiteral("Alpha"), QStringLiteral("beta"),
                                QStringLiteral("linked"), QStringLiteral("none"),
                                QStringLiteral("zulu")};
  EXPECT_EQ(SkinFolders::List(t.Path(QStringLiteral("skins/"))), expected);
}

// Needs a file system that tells letter case apart, since otherwise the three folders would be
// one.
TEST(SkinFoldersList, NamesEqualButForCaseKeepAFixedOrder) {
  TestFolders t;
  ASSERT_TRUE(t.Valid());
  t.Folder(QStringLiteral("s/skin"));
  t.Folder(QStringLiteral("s/SKIN"));
  t.Folder(QStringLiteral("s/Skin"));
  // When names differ only in case, capitals come first: "SKIN" precedes "Skin" at the second
  // letter, and "Skin" precedes "skin" at the first.
  const QStringList expected = {QStringLiteral("SKIN"), QStringLiteral("Skin"),
                                QStringLiteral("skin")};
  EXPECT_EQ(SkinFolders::List(t.Path(QStringLiteral("s/"))), expected);
}

// None of these is an error to the caller; each gives an empty list.
TEST(SkinFoldersList, MissingOrEmptyFolderGivesNothing) {
  TestFolders t;
  ASSERT_TRUE(t.Valid());
  EXPECT_TRUE(SkinFolders::List(t.Path(QStringLiteral("missing/"))).isEmpty());
  t.Folder(QStringLiteral("empty"));
  EXPECT_TRUE(SkinFolders::List(t.Path(QStringLiteral("empty/"))).isEmpty());
  // A file where the folder should be.
  t.File(QStringLiteral("plain"));
  EXPECT_TRUE(SkinFolders::List(t.Path(QStringLiteral("plain/"))).isEmpty());
}

}  // namespace

// Skins lists folders and archives together in one order that ignores letter case, which is why
// "alpha" comes before "Beta".
TEST(SkinFoldersSkins, ArchivesBesideFoldersByTheSameRule) {
  TestFolders t;
  ASSERT_TRUE(t.Valid());
  t.Folder(QStringLiteral("skins/Beta"));
  t.Folder(QStringLiteral("skins/delta"));
  t.File(QStringLiteral("skins/alpha.wsz"));
  // The extension is matched whatever its case, and the path keeps the file's own spelling.
  t.File(QStringLiteral("skins/Charlie.ZIP"));
  t.File(QStringLiteral("skins/delta.wsz"));  // same listed name as the folder: both shown
  t.File(QStringLiteral("skins/.hidden.wsz"));
  t.File(QStringLiteral("skins/notes.txt"));
  t.File(QStringLiteral("skins/.wsz"));          // a bare extension is a hidden file
  t.Folder(QStringLiteral("skins/folder.zip"));  // a folder so named is a folder
  t.File(QStringLiteral("elsewhere/echo.wsz"));
  // The link is reported under its own path in the skins folder, not its target's. The next link
  // leads nowhere and is left out.
  t.Link(QStringLiteral("skins/echo.wsz"), t.Path(QStringLiteral("elsewhere/echo.wsz")));
  t.Link(QStringLiteral("skins/gone.wsz"), t.Path(QStringLiteral("elsewhere/gone.wsz")));

  const QString s = t.Path(QStringLiteral("skins/"));
  using Skin = SkinFolders::Skin;
  // Archive names lose their extension while folder names stay whole, as "folder.zip" shows.
  // Folder paths end in '/', archive paths do not, and where the names are equal the folder comes
  // first.
  const QList<Skin> expected = {
      {QStringLiteral("alpha"), s + "alpha.wsz", true},
      {QStringLiteral("Beta"), s + "Beta/", false},
      {QStringLiteral("Charlie"), s + "Charlie.ZIP", true},
      {QStringLiteral("delta"), s + "delta/", false},
      {QStringLiteral("delta"), s + "delta.wsz", true},
      {QStringLiteral("echo"), s + "echo.wsz", true},
      {QStringLiteral("folder.zip"), s + "folder.zip/", false},
  };
  const QList<Skin> got = SkinFolders::Skins(s);
  // Stops here on a different count, so the loop cannot index past the end of expected.
  ASSERT_EQ(got.size(), expected.size());
  for (qsizetype i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, expected[i].name) << i;
    EXPECT_EQ(got[i].path, expected[i].path) << i;
    EXPECT_EQ(got[i].archive, expected[i].archive) << i;
  }
  // The directory tree shows folders only.
  EXPECT_EQ(SkinFolders::List(s), (QStringList{"Beta", "delta", "folder.zip"}));
}
