// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StateDump.h"

#include <QAction>
#include <QByteArray>
#include <QSaveFile>

#include "app/TForm1.h"
#include "cd/TAudioCD.h"
#include "tray/TTaskbarIcon.h"

namespace {

const QByteArray& statePath() {
  // Read from the environment once, at the first call; later changes to the variable have no
  // effect.
  static const QByteArray path = qgetenv("VELMORA_STATE_FILE");
  return path;
}

}  // namespace

void StateDump::Attach(TForm1& form) {
  if (statePath().isEmpty()) return;
  // The form is also the context object, so the connection ends with it and the captured reference
  // is not used afterwards.
  QObject::connect(&form, &TForm1::Refreshed, &form, [&form] { Write(form); });
}

void StateDump::Write(const TForm1& form) {
  const QByteArray& path = statePath();
  if (path.isEmpty()) return;
  static const char* const kSymbols[] = {"blank", "stopped", "paused", "playing"};
  const int s = form.playStatusIndicator ? form.playStatusIndicator->state : 0;
  // Needs a live audioCD: not to be called once FormDestroy has reset it.
  const TAudioCD& cd = *form.audioCD;
  // One line of key=value fields. The tip and title can hold spaces, so splitting at spaces breaks
  // them up. A state of 3 gives symbol=playing; one outside 0 to 3 gives symbol=blank.
  const QByteArray line =
      QByteArray("media=") + (cd.mediaPresent ? "1" : "0") +
      " playing=" + (cd.playing ? "1" : "0") + " paused=" + (cd.paused ? "1" : "0") +
      " track=" + QByteArray::number(cd.currentTrack) +
      " time=" + QByteArray(form.minutesDisplay->text.c_str()) + ":" +
      QByteArray(form.secondsDisplay->text.c_str()) +
      " symbol=" + kSymbols[(s >= 0 && s <= 3) ? s : 0] +
      " icon=" + form.TaskbarIcon1->Icon().Name().toLatin1() +
      " visible=" + (form.isVisible() ? "1" : "0") + " repeat=" + (cd.repeat ? "1" : "0") +
      " shuffle=" + (cd.shuffle ? "1" : "0") +
      " ontop=" + (form.FormStyle() == fsStayOnTop ? "1" : "0") +
      " easymove=" + (form.Easymove1->isChecked() ? "1" : "0") +
      " tip=" + QByteArray(form.TaskbarIcon1->Tip().c_str()) +
      " title=" + QByteArray(form.trackTitleText ? form.trackTitleText->text.c_str() : "") + "\n";
  // QSaveFile replaces the target only at commit, so a reader polling the file does not see half a
  // line.
  QSaveFile f(QString::fromLocal8Bit(path));
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(line);
  f.commit();
}
