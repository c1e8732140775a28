<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>FaceAccessLink</name>
    <message>
        <source>No media present</source>
        <translation>Aucun disque</translation>
    </message>
    <message>
        <source>No disc</source>
        <translation>Pas de disque</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
</context>
<context>
    <name>FaceControls</name>
    <message>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Éjecter</translation>
    </message>
    <message>
        <source>Play list</source>
        <translation>Liste de lecture</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Shuffle</source>
        <translation>Aléatoire</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Répéter</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Temps</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Une erreur inconnue est survenue.</translation>
    </message>
</context>
<context>
    <name>TAudioCD</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>NO MEDIA PRESENT</source>
        <translation>AUCUN DISQUE</translation>
    </message>
    <message>
        <source>Velmora TRK %d: PAUSED</source>
        <translation>Velmora piste %d : EN PAUSE</translation>
    </message>
    <message>
        <source>Velmora TRK %d: PLAYING</source>
        <translation>Velmora piste %d : LECTURE</translation>
    </message>
    <message>
        <source>Velmora TRK %d: STOPPED</source>
        <translation>Velmora piste %d : ARRÊT</translation>
    </message>
    <message>
        <source>Velmora...</source>
        <translation>Velmora...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>Select S&amp;kin...                Alt+S</source>
        <translation>Choisir l&apos;&amp;habillage...	Alt+S</translation>
    </message>
    <message>
        <source>&amp;Repeat                          R</source>
        <translation>&amp;Répéter	R</translation>
    </message>
    <message>
        <source>&amp;Shuffle                           S</source>
        <translation>&amp;Aléatoire	S</translation>
    </message>
    <message>
        <source>Play Selected &amp;Tracks    T</source>
        <translation>Pistes &amp;sélectionnées seulement	T</translation>
    </message>
    <message>
        <source>&amp;Always On Top             Ctrl+A</source>
        <translation>&amp;Toujours au premier plan	Ctrl+A</translation>
    </message>
    <message>
        <source>&amp;EasyMove                     Ctrl+E</source>
        <translation>&amp;EasyMove	Ctrl+E</translation>
    </message>
    <message>
        <source>Play&amp;back</source>
        <translation>&amp;Lecture</translation>
    </message>
    <message>
        <source>P&amp;revious            Z</source>
        <translation>Piste &amp;précédente	Z</translation>
    </message>
    <message>
        <source>&amp;Play                   X</source>
        <translation>&amp;Lecture	X</translation>
    </message>
    <message>
        <source>P&amp;ause               C</source>
        <translation>Pa&amp;use	C</translation>
    </message>
    <message>
        <source>&amp;Stop                  V</source>
        <translation>&amp;Arrêt	V</translation>
    </message>
    <message>
        <source>&amp;Next                  B</source>
        <translation>Piste &amp;suivante	B</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Skins</source>
        <translation>Habillages</translation>
    </message>
    <message>
        <source>&amp;Apply Skin</source>
        <translation>&amp;Appliquer</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>A&amp;nnuler</translation>
    </message>
    <message>
        <source>Skin &amp;Directory</source>
        <translation>&amp;Dossier...</translation>
    </message>
    <message>
        <source>&amp;Select Directory</source>
        <translation>&amp;Choisir le dossier</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
</context>
<context>
    <name>THelpAbout</name>
    <message>
        <source>Velmora Help About</source>
        <translation>À propos de Velmora</translation>
    </message>
    <message>
        <source>Compact disc player for the Linux desktop</source>
        <translation>Lecteur de CD pour le bureau Linux</translation>
    </message>
    <message>
        <source>Plays audio CDs and disc images. Skins: classic BMP sets.</source>
        <translation>Lit les CD audio et leurs images. Habillages : BMP classiques.</translation>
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
        <translation>Liste de lecture Velmora</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Tracks</source>
        <translation>Pistes</translation>
    </message>
    <message>
        <source>Play from...</source>
        <translation>Lire à partir de...</translation>
    </message>
    <message>
        <source>Play selection</source>
        <translation>Lire la sélection</translation>
    </message>
</context>
</TS>
