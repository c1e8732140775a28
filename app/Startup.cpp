// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include <QApplication>
#include <exception>

#include "app/PlayerServices.h"
#include "app/StateDump.h"
#include "app/TForm1.h"
#include "platform/vcl/TApplication.h"
#include "resources/VelmoraResources.h"
#include "windows/TForm2.h"
#include "windows/THelpAbout.h"
#include "windows/TPlayListForm.h"

std::function<void(const char*)> Startup::CreateFormHook;

int Startup::Run(const std::function<int()>& messageLoop) {
  VelmoraInitResources();
  try {
    Application->Initialize();
    Application->Title = QStringLiteral("Velmora");
    Application->Icon.LoadFromResourceName(QStringLiteral("MAINICON"));

    CreateForm(Form1, "TForm1");
    StateDump::Attach(*Form1);
    MainWindow = Form1;
    Application->SetMainForm(Form1);
    CreateForm(Form2, "TForm2");
    CreateForm(PlayListForm, "TPlayListForm");
    CreateForm(HelpAbout, "THelpAbout");
    // There is no application window of our own to hide: the main window itself carries
    // no taskbar button (it asks for that whenever it is shown).

    // Run shows the main form (its form data marks it visible) and runs the loop.
    if (messageLoop)
      messageLoop();
    else
      Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  DestroyForms();
  return 0;
}

void Startup::DestroyForms() {
  delete HelpAbout;
  HelpAbout = nullptr;
  delete PlayListForm;
  PlayListForm = nullptr;
  delete Form2;
  Form2 = nullptr;
  if (Application && Application->MainForm() == Form1) Application->SetMainForm(nullptr);
  if (MainWindow == Form1) MainWindow = nullptr;
  delete Form1;
  Form1 = nullptr;
}
