// SPDX-License-Identifier: GPL-3.0-or-later
// The windows, the menu, the tray tip and the face's title in the language the environment
// asks for (ctest runs this program once per row of its table in tests/app/CMakeLists.txt,
// with LANG and LANGUAGE set and VELMORA_TEST_LANGUAGE naming the language expected): English
// exactly as designed under C, the catalogue's texts under German and French; in every
// language the captions fit their buttons, each menu's accelerators are unique and the key
// names at the right of the menu items are the keys that work.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "access/FaceControls.h"
#include "app/FaceAccessLink.h"
#include "app/Startup.h"
#include "platform/vcl/AnsiCodePage.h"
#include "platform/vcl/Catalogues.h"
#include "platform/vcl/MessageBox.h"
#include "tests/app/FormFixture.h"
#include "tests/support/InstalledTools.h"
#include "tray/TTaskbarIcon.h"
#include "windows/TForm2.h"
#include "windows/THelpAbout.h"
#include "windows/TListBox.h"
#include "windows/TPlayListForm.h"

// Failures show the texts, not their code units.
void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// What a user of each language reads. English is the design's text to the character.
struct Texts {
  QString playListCaption, play, cancel, playFrom, playSelection;
  QString skinsCaption, applySkin, skinCancel, skinDirectory, selectDirectory, none;
  QString aboutCaption, ok;
  QString noMedia, stoppedTip, playingTip;
  QString errorCaption, qtCancel;   // the drive's error box, and Qt's own standard button
  QString playName, noDiscState;    // what a screen reader hears of the face
  std::map<QString, QString> menu;  // by the item's object name
};

const std::map<QString, Texts> kTexts = {
    {"",
     {"Velmora Play List",
      "Play",
      "Cancel",
      "Play from...",
      "Play selection",
      "Skins",
      "&Apply Skin",
      "&Cancel",
      "Skin &Directory",
      "&Select Directory",
      "none",
      "Velmora Help About",
      "OK",
      "NO MEDIA PRESENT",
      "Velmora TRK -1: STOPPED",
      "Velmora TRK 1: PLAYING",
      "Error",
      "Cancel",
      "Play",
      "No disc",
      {{"Velmora1", "Velmora..."},
       {"PlayFile1", "&Options"},
       {"SelectskinALTS1", "Select S&kin...                Alt+S"},
       {"Repeat1", "&Repeat                          R"},
       {"Shuffle1", "&Shuffle                           S"},
       {"PlaySelectedTracksT1", "Play Selected &Tracks    T"},
       {"AlwaysOnTopCtrlA1", "&Always On Top             Ctrl+A"},
       {"Easymove1", "&EasyMove                     Ctrl+E"},
       {"Playback1", "Play&back"},
       {"PreviousZ1", "P&revious            Z"},
       {"PlayX1", "&Play                   X"},
       {"PauseC1", "P&ause               C"},
       {"StopV1", "&Stop                  V"},
       {"NextB1", "&Next                  B"}}}},
    {"de",
     {"Velmora-Wiedergabeliste",
      "Abspielen",
      "Abbruch",
      "Abspielen ab...",
      "Auswahl spielen",
      "Skins",
      "&Anwenden",
      "A&bbruch",
      "&Ordner...",
      "Ordner &wählen",
      "keiner",
      "Über Velmora",
      "OK",
      "KEIN MEDIUM EINGELEGT",
      "Velmora Titel -1: GESTOPPT",
      "Velmora Titel 1: WIEDERGABE",
      "Fehler",
      "Abbrechen",
      "Abspielen",
      "Keine CD",
      {{"Velmora1", "Velmora..."},
       {"PlayFile1", "&Optionen"},
       {"SelectskinALTS1", "&Skin wählen...\tAlt+S"},
       {"Repeat1", "&Wiederholen\tR"},
       {"Shuffle1", "&Zufallswiedergabe\tS"},
       {"PlaySelectedTracksT1", "Nur &ausgewählte Titel\tT"},
       {"AlwaysOnTopCtrlA1", "&Immer im Vordergrund\tStrg+A"},
       {"Easymove1", "&EasyMove\tStrg+E"},
       {"Playback1", "&Wiedergabe"},
       {"PreviousZ1", "&Vorheriger Titel\tZ"},
       {"PlayX1", "&Abspielen\tX"},
       {"PauseC1", "&Pause\tC"},
       {"StopV1", "&Stopp\tV"},
       {"NextB1", "&Nächster Titel\tB"}}}},
    {"fr",
     {"Liste de lecture Velmora",
      "Lire",
      "Annuler",
      "Lire à partir de...",
      "Lire la sélection",
      "Habillages",
      "&Appliquer",
      "A&nnuler",
      "&Dossier...",
      "&Choisir le dossier",
      "aucun",
      "À propos de Velmora",
      "OK",
      "AUCUN DISQUE",
      "Velmora piste -1 : ARRÊT",
      "Velmora piste 1 : LECTURE",
      "Erreur",
      "Annuler",
      "Lecture",
      "Pas de disque",
      {{"Velmora1", "Velmora..."},
       {"PlayFile1", "&Options"},
       {"SelectskinALTS1", "Choisir l'&habillage...\tAlt+S"},
       {"Repeat1", "&Répéter\tR"},
       {"Shuffle1", "&Aléatoire\tS"},
       {"PlaySelectedTracksT1", "Pistes &sélectionnées seulement\tT"},
       {"AlwaysOnTopCtrlA1", "&Toujours au premier plan\tCtrl+A"},
       {"Easymove1", "&EasyMove\tCtrl+E"},
       {"Playback1", "&Lecture"},
       {"PreviousZ1", "Piste &précédente\tZ"},
       {"PlayX1", "&Lecture\tX"},
       {"PauseC1", "Pa&use\tC"},
       {"StopV1", "&Arrêt\tV"},
       {"NextB1", "Piste &suivante\tB"}}}},
};

// The key a menu caption names at its right ("R", "Alt+S"), empty when it names none. A
// translation may spell the modifier as its keyboards print it.
QString keyName(const QString& caption) {
  static const QRegularExpression key(QStringLiteral("[\\s]((?:Alt|Ctrl|Strg)\\+)?([A-Z])$"));
  const QRegularExpressionMatch m = key.match(caption);
  if (!m.hasMatch()) return QString();
  QString modifier = m.captured(1);
  modifier.replace(QLatin1String("Strg"), QLatin1String("Ctrl"));
  return modifier + m.captured(2);
}

QChar accelerator(const QString& caption) {
  const int at = caption.indexOf(QLatin1Char('&'));
  return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toLower() : QChar();
}

class TranslationTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    language = Catalogues::InstallForSystem();
    const char* expected = std::getenv("VELMORA_TEST_LANGUAGE");
    ASSERT_NE(expected, nullptr) << "run through ctest: VELMORA_TEST_LANGUAGE names the language";
    ASSERT_EQ(language, QString::fromUtf8(expected))
        << "LANG=" << qPrintable(qEnvironmentVariable("LANG"))
        << " LANGUAGE=" << qPrintable(qEnvironmentVariable("LANGUAGE"));
    const auto known = kTexts.find(language);
    texts = known == kTexts.end() ? nullptr : &known->second;
    Create();
    MainWindow = form;
    Startup::CreateForm(Form2, "TForm2");
    Startup::CreateForm(PlayListForm, "TPlayListForm");
    Startup::CreateForm(HelpAbout, "THelpAbout");
  }
  void TearDown() override {
    MainWindow = nullptr;
    FormTest::TearDown();
    Catalogues::Remove();
  }

  QString language;
  const Texts* texts = nullptr;
};

TEST_F(TranslationTest, WindowsShowTheLanguagesTexts) {
  if (!texts) GTEST_SKIP() << "no table of " << qPrintable(language) << " texts here";
  const Texts& t = *texts;
  mci.InsertDisc(3);
  Poll();
  lastMediaPresent = false;
  PlayListForm->Show();
  EXPECT_EQ(PlayListForm->windowTitle(), t.playListCaption);
  EXPECT_EQ(PlayListForm->Button1->text(), t.play);
  EXPECT_EQ(PlayListForm->Button2->text(), t.cancel);
  EXPECT_EQ(PlayListForm->Button2->accessibleName(), t.cancel);
  ASSERT_EQ(PlayListForm->ListBox1->count(), 3);
  PlayListForm->ListBox1->item(1)->setSelected(true);
  EXPECT_EQ(PlayListForm->Button1->text(), t.playFrom);
  PlayListForm->ListBox1->item(2)->setSelected(true);
  EXPECT_EQ(PlayListForm->Button1->text(), t.playSelection);
  // Track names are not translated.
  EXPECT_EQ(PlayListForm->ListBox1->item(0)->text(), QStringLiteral("Track1"));
  PlayListForm->hide();

  Form2->show();
  EXPECT_EQ(Form2->windowTitle(), t.skinsCaption);
  EXPECT_EQ(Form2->Button1->text(), t.applySkin);
  EXPECT_EQ(Form2->Button2->text(), t.skinCancel);
  EXPECT_EQ(Form2->Button3->text(), t.skinDirectory);
  EXPECT_EQ(Form2->Button4->text(), t.selectDirectory);
  EXPECT_EQ(Form2->Button5->text(), t.skinCancel);
  ASSERT_GE(Form2->ListBox1->count(), 1);
  EXPECT_EQ(Form2->ListBox1->item(0)->text(), t.none);
  Form2->hide();

  EXPECT_EQ(HelpAbout->windowTitle(), t.aboutCaption);
  EXPECT_EQ(HelpAbout->Button1->text(), t.ok);
}

TEST_F(TranslationTest, MenuAndTrayAndFaceShowTheLanguagesTexts) {
  if (!texts) GTEST_SKIP() << "no table of " << qPrintable(language) << " texts here";
  const Texts& t = *texts;
  for (const auto& [name, caption] : t.menu) {
    auto* item = form->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << qPrintable(name);
    EXPECT_EQ(item->text(), caption) << qPrintable(name);
  }
  mci.RemoveDisc();
  Poll();
  EXPECT_EQ(AnsiCodePage::ToUnicode(form->TaskbarIcon1->Tip()), t.stoppedTip);
  EXPECT_EQ(QString::fromLatin1(form->trackTitleText->text.c_str()).trimmed(), t.noMedia);
  mci.InsertDisc(3);
  mci.SetMode("playing");
  mci.SetPosition("01:00:07:00");
  Poll();
  form->PlayCD();
  Poll();
  EXPECT_EQ(AnsiCodePage::ToUnicode(form->TaskbarIcon1->Tip()), t.playingTip);
}

TEST_F(TranslationTest, BoxesAndTheScreenReaderSpeakTheLanguage) {
  if (!texts) GTEST_SKIP() << "no table of " << qPrintable(language) << " texts here";
  const Texts& t = *texts;
  // A play command the drive refuses: the box shows the drive's own text under our caption.
  std::string caption;
  SetMessageBoxHook([&caption](const std::string&, const std::string& c, unsigned) {
    caption = c;
    return IDOK;
  });
  mci.InsertDisc(3);
  mci.failures["play cdaudio from 1"] = 7;
  Poll();
  form->PlayCD();
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(QString::fromStdString(caption), t.errorCaption);
  // Qt's catalogue is there too, for the boxes' standard buttons.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), t.qtCancel);

  mci.RemoveDisc();
  Poll();
  FaceAccessLink access(*form);
  EXPECT_EQ(QString::fromStdString(access.Text(FaceControl::State)), t.noDiscState);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(form);
  ASSERT_NE(face, nullptr);
  QStringList names;
  for (int i = 0; i < face->childCount(); ++i) names << face->child(i)->text(QAccessible::Name);
  EXPECT_TRUE(names.contains(t.playName)) << qPrintable(names.join(", "));
}

TEST_F(TranslationTest, EachMenuHasUniqueAcceleratorsAndTheKeysThatWork) {
  const Texts& english = kTexts.at(QString());
  for (QMenu* menu : form->findChildren<QMenu*>()) {
    std::set<QChar> seen;
    for (QAction* item : menu->actions()) {
      if (item->isSeparator()) continue;
      const QChar a = accelerator(item->text());
      if (a.isNull()) continue;
      EXPECT_TRUE(seen.insert(a).second)
          << "&" << QString(a).toStdString() << " twice in " << qPrintable(menu->title()) << ": "
          << qPrintable(item->text());
    }
  }
  for (const auto& [name, caption] : english.menu) {
    auto* item = form->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(keyName(item->text()), keyName(caption)) << qPrintable(item->text());
  }
}

// Each caption fits its button at the form's font, as the fonts metric-compatible with the
// design's Arial measure it; a translation too long for its button is abbreviated, the
// buttons keep the design's sizes.
TEST_F(TranslationTest, CaptionsFitTheirButtons) {
  // The family without its foundry ("Nimbus Sans [urw]").
  const QString family =
      QFontInfo(Form2->Button1->font()).family().section(QStringLiteral(" ["), 0, 0);
  const QStringList metricCompatible = {"Arial", "Liberation Sans", "Nimbus Sans", "Arimo"};
  VELMORA_SKIP_UNLESS_INSTALLED(metricCompatible.contains(family),
                                "Arial resolves to " + family.toStdString() +
                                    "; fonts-urw-base35 has a face of Arial's metrics");
  // Every caption a button shows, read off the buttons: the play list's play button shows
  // three as the selection grows.
  std::vector<std::pair<QPushButton*, QString>> shown;
  mci.InsertDisc(3);
  Poll();
  lastMediaPresent = false;
  PlayListForm->Show();
  for (int selected = 0; selected <= 2; ++selected) {
    if (selected > 0) PlayListForm->ListBox1->item(selected)->setSelected(true);
    shown.emplace_back(PlayListForm->Button1, PlayListForm->Button1->text());
  }
  PlayListForm->hide();
  for (QPushButton* b : {PlayListForm->Button2, Form2->Button1, Form2->Button2, Form2->Button3,
                         Form2->Button4, Form2->Button5, HelpAbout->Button1})
    shown.emplace_back(b, b->text());
  ASSERT_NE(shown[1].second, shown[2].second) << "the selection did not change the caption";
  for (auto [button, caption] : shown) {
    // The frame and a pixel of air on each side.
    const int room = button->width() - 6;
    caption.remove(QLatin1Char('&'));
    const int width = QFontMetrics(button->font()).horizontalAdvance(caption);
    EXPECT_LE(width, room) << qPrintable(button->objectName()) << " of "
                           << qPrintable(button->window()->objectName()) << ": \""
                           << qPrintable(caption) << "\" is " << width << " px, the button has "
                           << room;
    EXPECT_GT(width, 0);
  }
  // The about box's credits wrap inside their fixed labels.
  for (QLabel* label : {HelpAbout->Label2, HelpAbout->Label3, HelpAbout->Label1}) {
    const QRect needed = QFontMetrics(label->font())
                             .boundingRect(QRect(0, 0, label->width(), 1000),
                                           Qt::AlignHCenter | Qt::TextWordWrap, label->text());
    EXPECT_LE(needed.height(), label->height())
        << qPrintable(label->objectName()) << ": \"" << qPrintable(label->text()) << "\" needs "
        << needed.width() << " x " << needed.height() << " px, the label has " << label->width()
        << " x " << label->height();
    EXPECT_LE(needed.width(), label->width()) << qPrintable(label->objectName());
  }
}

}  // namespace
