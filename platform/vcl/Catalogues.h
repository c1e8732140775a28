// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The program's message catalogue (velmora_<lang>.qm) and Qt's own (qtbase_<lang>.qm, for the
// standard buttons) for the user's language. The texts in the code are the English ones, so
// English needs no catalogue. Contract: UI thread, after the QCoreApplication exists and
// before the first window is built (a text is translated when its widget is made).
class Catalogues {
 public:
  // Takes the first of `languages` (best first, as QLocale::uiLanguages gives them) that is
  // English or has a catalogue of the program: English, or no language with one, installs
  // nothing. "de-AT" is tried as de_AT, then de. Returns the catalogue's language ("de"),
  // empty for English. A second call replaces what the first installed.
  static QString Install(const QStringList& languages);
  // Install for QLocale::system().uiLanguages(): LANGUAGE, then LC_ALL, LC_MESSAGES, LANG.
  static QString InstallForSystem();
  // Removes what Install put in; the texts are English again for widgets built afterwards.
  static void Remove();

  // Where the program's catalogues are looked for, in this order: beside the installed
  // program (../share/velmora/translations from its folder), then, for a program inside the
  // build tree, the build tree's translations/.
  static QStringList Folders();
};
