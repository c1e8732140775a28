<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>FaceAccessLink</name>
    <message>
        <source>No media present</source>
        <translation>Kein Medium eingelegt</translation>
    </message>
    <message>
        <source>No disc</source>
        <translation>Keine CD</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Gestoppt</translation>
    </message>
</context>
<context>
    <name>FaceControls</name>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Auswerfen</translation>
    </message>
    <message>
        <source>Play list</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Shuffle</source>
        <translation>Zufallswiedergabe</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>TAudioCD</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>NO MEDIA PRESENT</source>
        <translation>KEIN MEDIUM EINGELEGT</translation>
    </message>
    <message>
        <source>Velmora TRK %d: PAUSED</source>
        <translation>Velmora Titel %d: PAUSE</translation>
    </message>
    <message>
        <source>Velmora TRK %d: PLAYING</source>
        <translation>Velmora Titel %d: WIEDERGABE</translation>
    </message>
    <message>
        <source>Velmora TRK %d: STOPPED</source>
        <translation>Velmora Titel %d: GESTOPPT</translation>
    </message>
    <message>
        <source>Velmora...</source>
        <translation>Velmora...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>Select S&amp;kin...                Alt+S</source>
        <translation>&amp;Skin wählen...	Alt+S</translation>
    </message>
    <message>
        <source>&amp;Repeat                          R</source>
        <translation>&amp;Wiederholen	R</translation>
    </message>
    <message>
        <source>&amp;Shuffle                           S</source>
        <translation>&amp;Zufallswiedergabe	S</translation>
    </message>
    <message>
        <source>Play Selected &amp;Tracks    T</source>
        <translation>Nur &amp;ausgewählte Titel	T</translation>
    </message>
    <message>
        <source>&amp;Always On Top             Ctrl+A</source>
        <translation>&amp;Immer im Vordergrund	Strg+A</translation>
    </message>
    <message>
        <source>&amp;EasyMove                     Ctrl+E</source>
        <translation>&amp;EasyMove	Strg+E</translation>
    </message>
    <message>
        <source>Play&amp;back</source>
        <translation>&amp;Wiedergabe</translation>
    </message>
    <message>
        <source>P&amp;revious            Z</source>
        <translation>&amp;Vorheriger Titel	Z</translation>
    </message>
    <message>
        <source>&amp;Play                   X</source>
        <translation>&amp;Abspielen	X</translation>
    </message>
    <message>
        <source>P&amp;ause               C</source>
        <translation>&amp;Pause	C</translation>
    </message>
    <message>
        <source>&amp;Stop                  V</source>
        <translation>&amp;Stopp	V</translation>
    </message>
    <message>
        <source>&amp;Next                  B</source>
        <translation>&amp;Nächster Titel	B</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Skins</source>
        <translation>Skins</translation>
    </message>
    <message>
        <source>&amp;Apply Skin</source>
        <translation>&amp;Anwenden</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>A&amp;bbruch</translation>
    </message>
    <message>
        <source>Skin &amp;Directory</source>
        <translation>&amp;Ordner...</translation>
    </message>
    <message>
        <source>&amp;Select Directory</source>
        <translation>Ordner &amp;wählen</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
</context>
<context>
    <name>THelpAbout</name>
    <message>
        <source>Velmora Help About</source>
        <translation>Über Velmora</translation>
    </message>
    <message>
        <source>Compact disc player for the Linux desktop</source>
        <translation>CD-Spieler für den Linux-Desktop</translation>
    </message>
    <message>
        <source>Plays audio CDs and disc images. Skins: classic BMP sets.</source>
        <translation>Spielt Audio-CDs und CD-Abbilder. Skins: klassische BMP-Sätze.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TPlayListForm</name>
    <message>
        <source>Velmora Play List</source>
        <translation>Velmora-Wiedergabeliste</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbruch</translation>
    </message>
    <message>
        <source>Tracks</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Play from...</source>
        <translation>Abspielen ab...</translation>
    </message>
    <message>
        <source>Play selection</source>
        <translation>Auswahl spielen</translation>
    </message>
</context>
</TS>
