// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/shell/NotifyIconData.h"
#include "platform/shell/ShellWindow.h"
#include "platform/vcl/TIcon.h"
#include "platform/vcl/TObject.h"

class ShellNotify;
class TCanvas;

// One icon with a tip in the notification area; mouse activity on it arrives as events.
// The component is its icon's window: the shell delivers the callback message to Dispatch.
// Contract: UI thread only. The shell outlives the component. The owner hides the icon
// (SetVisible(false)) before destroying the component; the destructor does not.
class TTaskbarIcon : public TObject, public ShellWindow {
 public:
  static constexpr std::uint32_t kCallbackMessage = 0x7930;

  explicit TTaskbarIcon(ShellNotify* shell);
  ~TTaskbarIcon() override;

  void SetVisible(bool b);
  void SetIcon(const TIcon& icon);
  void SetTip(const std::string& text);
  bool Visible() const { return visible_; }
  const TIcon& Icon() const { return *icon_; }
  const std::string& Tip() const { return tip_; }

  void Show();
  void Hide();

  void AddTrayIcon();
  void ModifyTrayIcon();
  void DeleteTrayIcon();

  // The window's message dispatch: the callback message goes to TrayCallback.
  void Dispatch(TMessage& message) override;
  void TrayCallback(TMessage& message);
  // Run time: the component takes no room on its form.
  void Paint(TCanvas* canvas);

  int Width = 0;
  int Height = 0;

  TNotifyEvent OnMouseMove;
  TNotifyEvent OnLButtonDblClk;
  TNotifyEvent OnLButtonDown;
  TNotifyEvent OnLButtonUp;
  TNotifyEvent OnRButtonDblClk;
  TNotifyEvent OnRButtonDown;
  TNotifyEvent OnRButtonUp;

 private:
  void fill(NOTIFYICONDATA& data, bool full) const;

  bool visible_ = false;
  std::unique_ptr<TIcon> icon_;
  std::string tip_;
  ShellNotify* shell_;
};
