// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

// Declares the adaptor that describes the application to media clients; its properties are
// constants apart from DesktopEntry, which comes from the host, and its two slots act on the
// window.
class MprisHost;

// org.mpris.MediaPlayer2: who the player is, and raising and quitting it.
class MprisRoot : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool Fullscreen READ Fullscreen)
  Q_PROPERTY(bool CanSetFullscreen READ CanSetFullscreen)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  // Made by the host, as a child of its object PARENT.
  MprisRoot(QObject* parent, MprisHost& host);

  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool Fullscreen() const { return false; }
  bool CanSetFullscreen() const { return false; }
  // True because the host puts an MprisTrackList adaptor on the same object.
  bool HasTrackList() const { return true; }
  QString Identity() const { return QStringLiteral("Velmora"); }
  QString DesktopEntry() const;
  // Empty, in line with MprisPlayer::OpenUri, which refuses every URI.
  QStringList SupportedUriSchemes() const { return {}; }
  QStringList SupportedMimeTypes() const { return {}; }

 public slots:
  void Raise();
  void Quit();

 private:
  // The service passes itself as both parent and host.
  MprisHost& host_;
};
