#include <gtest/gtest.h>

#include <QDir>

#include "tests/windows/TestFolders.h"
#include "windows/SkinFolders.h"

namespace {

struct DefaultCase {
  const char* xdgDataHome;  // null: unset
  const char* expected;     // "~" stands for the home folder
};

class DefaultSkinsDirectory : public testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultSkinsDirectory, FollowsXdgDataHome) {
  ScopedEnv home("HOME", "/home/tester");
  const DefaultCase& c = GetParam();
  ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome ? QByteArray(c.xdgDataHome) : QByteArray());
  QString expected = QString::fromLatin1(c.expected);
  expected.replace(QLatin1Char('~'), QStringLiteral("/home/tester"));
  EXPECT_EQ(SkinFolders::DefaultSkinsDirectory(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultSkinsDirectory,
                         testing::Values(DefaultCase{"/data/home", "/data/home/velmora/skins/"},
                                         DefaultCase{"/data/home/", "/data/home/velmora/skins/"},
                                         DefaultCase{nullptr, "~/.local/share/velmora/skins/"},
                                         DefaultCase{"", "~/.local/share/velmora/skins/"},
                                         // XDG base-directory rules ignore relative paths.
                                         DefaultCase{"relative/data",
                                                     "~/.local/share/velmora/skins/"}));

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
  t.Link(QStringLiteral("skins/linked"), t.Path(QStringLiteral("elsewhere/real")));
  t.Link(QStringLiteral("skins/.dotlink"), t.Path(QStringLiteral("elsewhere/real")));
  t.Link(QStringLiteral("skins/tofile"), t.Path(QStringLiteral("skins/readme")));
  t.Link(QStringLiteral("skins/broken"), t.Path(QStringLiteral("gone")));

  const QStringList expected = {QStringLiteral("Alpha"), QStringLiteral("beta"),
                                QStringLiteral("linked"), QStringLiteral("none"),
                                QStringLiteral("zulu")};
  EXPECT_EQ(SkinFolders::List(t.Path(QStringLiteral("skins/"))), expected);
}

TEST(SkinFoldersList, NamesEqualButForCaseKeepAFixedOrder) {
  TestFolders t;
  ASSERT_TRUE(t.Valid());
  t.Folder(QStringLiteral("s/skin"));
  t.Folder(QStringLiteral("s/SKIN"));
  t.Folder(QStringLiteral("s/Skin"));
  const QStringList expected = {QStringLiteral("SKIN"), QStringLiteral("Skin"),
                                QStringLiteral("skin")};
  EXPECT_EQ(SkinFolders::List(t.Path(QStringLiteral("s/"))), expected);
}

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
