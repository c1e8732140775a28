// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <new>

// Start-up of the program: the title, the four windows in their fixed order, the message loop,
// and the guard around it all. Contract: UI thread, after the QApplication and the
// TApplication exist and Services is filled.
class Startup {
 public:
  // Runs the start-up steps and the loop (Application->Run, which shows the main form; tests
  // pass a messageLoop of their own instead), then destroys the windows. An error raised by any
  // step is shown with ShowException. The result is the program's exit status: 0 in every case.
  static int Run(const std::function<int()>& messageLoop = {});

  // Called with the class name just before each window is constructed (tests make a window
  // fail this way).
  static std::function<void(const char* className)> CreateFormHook;

  // Creates one window: the reference is filled before the constructor runs, so handlers
  // that run inside the construction can already use it.
  template <class T>
  static void CreateForm(T*& reference, const char* className) {
    if (CreateFormHook) CreateFormHook(className);
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
      new (memory) T();
    } catch (...) {
      reference = nullptr;
      ::operator delete(memory);
      throw;
    }
  }

  // Destroys the windows that exist, the last created first.
  static void DestroyForms();
};
