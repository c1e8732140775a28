// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "skin/TArea.h"
#include "skin/TAreaX.h"
#include "skin/TNumber.h"
#include "skin/TSlideArea.h"
#include "skin/TText.h"

// The main window's 23 widget references, owning, in the order the layouts create them is
// given by SkinLayout; here they follow the main window's field order.
struct SkinWidgets {
  std::unique_ptr<TArea> closeButton, shadeButton, minimizeButton;
  std::unique_ptr<TArea> prevButton, playButton, pauseButton, stopButton, nextButton, ejectButton;
  std::unique_ptr<TAreaX> shuffleButton, repeatButton, playStatusIndicator;
  std::unique_ptr<TArea> stereoIndicator, monoIndicator, playListButton, titleBar;
  std::unique_ptr<TText> trackTitleText, khzText, kbpsText;
  std::unique_ptr<TSlideArea> positionBar, volumeKnob;
  std::unique_ptr<TNumber> minutesDisplay, secondsDisplay;
};
