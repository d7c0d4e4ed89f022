<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>main</name>
    <message>
        <source>Diagnostic and configuration tool for the QM-03 converter.</source>
        <translation>Outil de diagnostic et de configuration du convertisseur QM-03.</translation>
    </message>
    <message>
        <source>Also list serial DEVICE (a path such as /dev/pts/3) after the system&apos;s ports. Repeatable.</source>
        <translation>Proposer aussi le périphérique série DEVICE (un chemin tel que /dev/pts/3) après les ports du système. Répétable.</translation>
    </message>
    <message>
        <source>The window&apos;s language: en (English) or fr (French); the system&apos;s by default.</source>
        <translation>Langue de la fenêtre : en (anglais) ou fr (français) ; par défaut, celle du système.</translation>
    </message>
</context>
<context>
    <name>qm03</name>
    <message>
        <source>INTERNAL SHORT ;</source>
        <translation>COURT-CIRCUIT INTERNE ;</translation>
    </message>
    <message>
        <source>OUTPUT DIODE DEFAULT ;</source>
        <translation>DÉFAUT DIODE DE SORTIE ;</translation>
    </message>
    <message>
        <source>BRAKE DEFAULT ;</source>
        <translation>DÉFAUT FREIN ;</translation>
    </message>
    <message>
        <source>PP DEFAULT ;</source>
        <translation>DÉFAUT PP ;</translation>
    </message>
    <message>
        <source>OVERPOWER</source>
        <translation>SURPUISSANCE</translation>
    </message>
    <message>
        <source>SETTINGS CONSISTENCY ;</source>
        <translation>COHÉRENCE DES RÉGLAGES ;</translation>
    </message>
    <message>
        <source>SETTINGS INTEGRITY</source>
        <translation>INTÉGRITÉ DES RÉGLAGES</translation>
    </message>
    <message>
        <source>WARNING CALIB ;</source>
        <translation>ALERTE CALIBRATION ;</translation>
    </message>
    <message>
        <source>CALIBRATION</source>
        <translation>CALIBRATION</translation>
    </message>
    <message>
        <source>CHARGE TO MIN ;</source>
        <translation>CHARGE AU MINIMUM ;</translation>
    </message>
    <message>
        <source>NO BATT#1 ;</source>
        <translation>PAS DE BATT#1 ;</translation>
    </message>
    <message>
        <source>NO BATT#2 ;</source>
        <translation>PAS DE BATT#2 ;</translation>
    </message>
    <message>
        <source>BATT SHORTED ;</source>
        <translation>BATT EN COURT-CIRCUIT ;</translation>
    </message>
    <message>
        <source>BATT DEFECTIVE ;</source>
        <translation>BATT DÉFECTUEUSE ;</translation>
    </message>
    <message>
        <source>BATT VOLTAGE MISMATCH</source>
        <translation>TENSION BATT INCOHÉRENTE</translation>
    </message>
    <message>
        <source>VOLTAGE LIMITER DEFAULT ;</source>
        <translation>DÉFAUT LIMITEUR DE TENSION ;</translation>
    </message>
    <message>
        <source>OVER TEMPERATURE ;</source>
        <translation>SURCHAUFFE ;</translation>
    </message>
    <message>
        <source>HYDROGENERATOR DEFAULT ;</source>
        <translation>DÉFAUT HYDROGÉNÉRATEUR ;</translation>
    </message>
    <message>
        <source>HYDRO HIGH ;</source>
        <translation>HYDRO HAUT ;</translation>
    </message>
    <message>
        <source>HYDRO LOW ;</source>
        <translation>HYDRO BAS ;</translation>
    </message>
    <message>
        <source>NO INPUT;</source>
        <translation>PAS D&apos;ENTRÉE;</translation>
    </message>
    <message>
        <source>NO SOURCE ;</source>
        <translation>PAS DE SOURCE ;</translation>
    </message>
    <message>
        <source>OVERPOWER </source>
        <translation>SURPUISSANCE </translation>
    </message>
    <message>
        <source>ABS volt. reached; </source>
        <translation>Tension ABS atteinte; </translation>
    </message>
    <message>
        <source>FLOAT volt. reached; </source>
        <translation>Tension FLOAT atteinte; </translation>
    </message>
    <message>
        <source>BRAKE ok; </source>
        <translation>Frein ok; </translation>
    </message>
    <message>
        <source>Overheat; </source>
        <translation>Surchauffe; </translation>
    </message>
    <message>
        <source>Generator pb; </source>
        <translation>Pb générateur; </translation>
    </message>
    <message>
        <source>clamping voltage (ecreteur) </source>
        <translation>tension d&apos;écrêtage (écrêteur) </translation>
    </message>
    <message>
        <source>default; </source>
        <translation>défaut; </translation>
    </message>
    <message>
        <source>BRAKE impossible; </source>
        <translation>Frein impossible; </translation>
    </message>
    <message>
        <source>Firmware written.</source>
        <translation>Firmware écrit.</translation>
    </message>
    <message>
        <source>The converter&apos;s bootloader did not answer. Check the cable and the selected port, then try again.</source>
        <translation>Le chargeur d&apos;amorçage du convertisseur n&apos;a pas répondu. Vérifiez le câble et le port choisi, puis réessayez.</translation>
    </message>
    <message>
        <source>The port could not be opened by the programmer.</source>
        <translation>Le programmateur n&apos;a pas pu ouvrir le port.</translation>
    </message>
    <message>
        <source>The programmer avrdude was not found. Install the avrdude package.</source>
        <translation>Le programmateur avrdude est introuvable. Installez le paquet avrdude.</translation>
    </message>
    <message>
        <source>The firmware file could not be read.</source>
        <translation>Le fichier de firmware n&apos;a pas pu être lu.</translation>
    </message>
    <message>
        <source>The device is not the converter&apos;s processor.</source>
        <translation>Le composant n&apos;est pas le processeur du convertisseur.</translation>
    </message>
    <message>
        <source>The programmer printed nothing for 60 s and was stopped. The firmware may be incomplete.</source>
        <translation>Le programmateur n&apos;a rien affiché pendant 60 s et a été arrêté. Le firmware est peut-être incomplet.</translation>
    </message>
    <message>
        <source>The firmware was not written. The programmer&apos;s messages above tell why.</source>
        <translation>Le firmware n&apos;a pas été écrit. Les messages du programmateur ci-dessus en donnent la raison.</translation>
    </message>
    <message>
        <source>press Connect</source>
        <translation>appuyez sur Connecter</translation>
    </message>
    <message>
        <source>press Connect again</source>
        <translation>appuyez de nouveau sur Connecter</translation>
    </message>
    <message>
        <source>Unable to write to Log file</source>
        <translation>Impossible d&apos;écrire dans le fichier journal</translation>
    </message>
    <message>
        <source>Error accessing file eeprom_usine.txt.</source>
        <translation>Erreur d&apos;accès au fichier eeprom_usine.txt.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Le fichier est vide.</translation>
    </message>
    <message>
        <source>Its first line is not the header of a status log.</source>
        <translation>Sa première ligne n&apos;est pas l&apos;en-tête d&apos;un journal d&apos;état.</translation>
    </message>
    <message>
        <source>its size could not be read</source>
        <translation>sa taille n&apos;a pas pu être lue</translation>
    </message>
    <message>
        <source>it could not be read</source>
        <translation>il n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>it could not be read to its end</source>
        <translation>il n&apos;a pas pu être lu jusqu&apos;au bout</translation>
    </message>
    <message>
        <source>%1 line read</source>
        <translation>%1 ligne lue</translation>
    </message>
    <message>
        <source>%1 lines read</source>
        <translation>%1 lignes lues</translation>
    </message>
    <message>
        <source>%1 line skipped</source>
        <translation>%1 ligne ignorée</translation>
    </message>
    <message>
        <source>%1 lines skipped</source>
        <translation>%1 lignes ignorées</translation>
    </message>
    <message>
        <source>This file is not a QM-03 status log.</source>
        <translation>Ce fichier n&apos;est pas un journal d&apos;état du QM-03.</translation>
    </message>
    <message>
        <source>Choose a file that the Record box wrote, such as 2024_03_07_LogNorvane_COM0.csv in your Documents folder.</source>
        <translation>Choisissez un fichier écrit par la case Enregistrer, comme 2024_03_07_LogNorvane_COM0.csv dans votre dossier Documents.</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <source>Solar</source>
        <translation>Solaire</translation>
    </message>
    <message>
        <source>Batt 1</source>
        <translation>Batt 1</translation>
    </message>
    <message>
        <source>Batt 2</source>
        <translation>Batt 2</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Puissance</translation>
    </message>
    <message>
        <source>Box</source>
        <translation>Boîtier</translation>
    </message>
    <message>
        <source>Generator</source>
        <translation>Générateur</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>aucune donnée</translation>
    </message>
    <message>
        <source>line %1 is not a HEX record</source>
        <translation>la ligne %1 n&apos;est pas un enregistrement HEX</translation>
    </message>
    <message>
        <source>line %1 has a wrong checksum</source>
        <translation>la ligne %1 a une somme de contrôle fausse</translation>
    </message>
    <message>
        <source>line %1 holds data for %2 to %3, past the end of the converter&apos;s flash</source>
        <translation>la ligne %1 contient des données pour %2 à %3, au-delà de la fin de la mémoire flash du convertisseur</translation>
    </message>
    <message>
        <source>it holds no data</source>
        <translation>il ne contient aucune donnée</translation>
    </message>
    <message>
        <source>it has no end-of-file record, so it may be cut short</source>
        <translation>il n&apos;a pas d&apos;enregistrement de fin de fichier : il est peut-être tronqué</translation>
    </message>
    <message>
        <source>it is far too large to be the converter&apos;s firmware</source>
        <translation>il est bien trop grand pour être le firmware du convertisseur</translation>
    </message>
    <message>
        <source>The file %1 is not an Intel HEX file: %2.</source>
        <translation>Le fichier %1 n&apos;est pas un fichier Intel HEX : %2.</translation>
    </message>
    <message>
        <source>The port could not be opened by the programmer: %1.</source>
        <translation>Le programmateur n&apos;a pas pu ouvrir le port : %1.</translation>
    </message>
    <message>
        <source>Add your account to it with%1then log out and log in again, and %2.</source>
        <translation>Ajoutez-y votre compte avec%1puis fermez votre session, rouvrez-la et %2.</translation>
    </message>
    <message>
        <source>Your account may not use %1. Serial devices usually belong to the group &quot;%2&quot;. %3</source>
        <translation>Votre compte n&apos;a pas le droit d&apos;utiliser %1. Les périphériques série appartiennent en général au groupe « %2 ». %3</translation>
    </message>
    <message>
        <source>Only the administrator may use %1: it belongs to the group &quot;root&quot;. Ask your administrator to give it to the group &quot;%2&quot; and to add your account to that group.</source>
        <translation>Seul l&apos;administrateur peut utiliser %1 : il appartient au groupe « root ». Demandez à votre administrateur de le confier au groupe « %2 » et d&apos;ajouter votre compte à ce groupe.</translation>
    </message>
    <message>
        <source>Your account may not use %1: the device belongs to the group &quot;%2&quot;, and your account is not in it. %3</source>
        <translation>Votre compte n&apos;a pas le droit d&apos;utiliser %1 : le périphérique appartient au groupe « %2 », dont votre compte ne fait pas partie. %3</translation>
    </message>
    <message>
        <source>Your account is in the group &quot;%1&quot; that owns %2, but this login session started before it was added. Log out and log in again, then %3.</source>
        <translation>Votre compte fait partie du groupe « %1 » propriétaire de %2, mais cette session a été ouverte avant son ajout. Fermez votre session, rouvrez-la, puis %3.</translation>
    </message>
    <message>
        <source>Your account is in the group &quot;%1&quot; that owns %2, yet the system refused access: the device&apos;s permissions do not let that group read and write it. See them with%3and ask your administrator to let the group read and write the device.</source>
        <translation>Votre compte fait partie du groupe « %1 » propriétaire de %2, mais le système a refusé l&apos;accès : les droits du périphérique ne permettent pas à ce groupe de le lire et de l&apos;écrire. Consultez-les avec%3et demandez à votre administrateur de donner au groupe le droit de lire et d&apos;écrire le périphérique.</translation>
    </message>
    <message>
        <source>Another program is using %1 (a terminal program such as minicom or screen, or another copy of this tool). Close it, then %2.</source>
        <translation>Un autre programme utilise %1 (un terminal série comme minicom ou screen, ou une autre instance de cet outil). Fermez-le, puis %2.</translation>
    </message>
    <message>
        <source>process %1</source>
        <translation>processus %1</translation>
    </message>
    <message>
        <source>process %1, account %2</source>
        <translation>processus %1, compte %2</translation>
    </message>
    <message>
        <source>Another program is using %1: %2. Close it, then %3.</source>
        <translation>Un autre programme utilise %1 : %2. Fermez-le, puis %3.</translation>
    </message>
    <message>
        <source>The serial device is no longer there: its adapter was unplugged. Plug it in again, choose its port in the list and press Connect.</source>
        <translation>Le périphérique série n&apos;est plus là : son adaptateur a été débranché. Rebranchez-le, choisissez son port dans la liste et appuyez sur Connecter.</translation>
    </message>
    <message>
        <source>The device %1 is no longer there: its adapter was unplugged. Plug it in again, choose its port in the list and press Connect.</source>
        <translation>Le périphérique %1 n&apos;est plus là : son adaptateur a été débranché. Rebranchez-le, choisissez son port dans la liste et appuyez sur Connecter.</translation>
    </message>
    <message>
        <source>The file %1 is empty.</source>
        <translation>Le fichier %1 est vide.</translation>
    </message>
    <message>
        <source>The file %1 is not a settings file: it is not text. Choose a file saved with Save Settings.</source>
        <translation>Le fichier %1 n&apos;est pas un fichier de réglages : ce n&apos;est pas du texte. Choisissez un fichier enregistré avec Enregistrer les réglages.</translation>
    </message>
    <message>
        <source>The file %1 holds no settings values. Choose a file saved with Save Settings, or a catalogue file whose Value column is filled in.</source>
        <translation>Le fichier %1 ne contient aucune valeur de réglage. Choisissez un fichier enregistré avec Enregistrer les réglages, ou un fichier catalogue dont la colonne Value est remplie.</translation>
    </message>
    <message>
        <source>Some settings of %1 were not loaded.</source>
        <translation>Certains réglages de %1 n&apos;ont pas été chargés.</translation>
    </message>
    <message>
        <source>Not in the settings table, addresses:</source>
        <translation>Absents du tableau des réglages, adresses :</translation>
    </message>
    <message>
        <source>Not whole numbers from 0 to 65535:</source>
        <translation>Pas des nombres entiers de 0 à 65535 :</translation>
    </message>
    <message>
        <source>The other values are in the table, in bold: press Write Settings to send them.</source>
        <translation>Les autres valeurs sont dans le tableau, en gras : appuyez sur Écrire les réglages pour les envoyer.</translation>
    </message>
    <message>
        <source>The programmer avrdude was not found. Install it with Homebrew: brew install avrdude</source>
        <translation>Le programmateur avrdude est introuvable. Installez-le avec Homebrew : brew install avrdude</translation>
    </message>
    <message>
        <source>The programmer avrdude.exe was not found. Put avrdude.exe and avrdude.conf in the program&apos;s folder, or install avrdude and add its folder to PATH.</source>
        <translation>Le programmateur avrdude.exe est introuvable. Placez avrdude.exe et avrdude.conf dans le dossier du programme, ou installez avrdude et ajoutez son dossier au PATH.</translation>
    </message>
    <message>
        <source>QM Firmware Version : %1 %2</source>
        <translation>Version du firmware QM : %1 %2</translation>
    </message>
    <message>
        <source>Serial number : %1</source>
        <translation>Numéro de série : %1</translation>
    </message>
    <message>
        <source>BaudRate : %1bps</source>
        <translation>Débit : %1 bit/s</translation>
    </message>
    <message>
        <source>Absorbtion voltage in 12V mode : <byte value="xd"/>Default/Gel: 14.30V<byte value="xd"/>Lead Acid/AGM1: 14.40V<byte value="xd"/>AGM2: 14.40V</source>
        <translation>Tension d&apos;absorption en mode 12 V : <byte value="xd"/>Par défaut/Gel : 14,30 V<byte value="xd"/>Plomb ouvert/AGM1 : 14,40 V<byte value="xd"/>AGM2 : 14,40 V</translation>
    </message>
    <message>
        <source>Absorbtion voltage in 24V mode : <byte value="xd"/>Default/Gel: 28.60V<byte value="xd"/>Lead Acid/AGM1: 28.80V<byte value="xd"/>AGM2: 28.80V</source>
        <translation>Tension d&apos;absorption en mode 24 V : <byte value="xd"/>Par défaut/Gel : 28,60 V<byte value="xd"/>Plomb ouvert/AGM1 : 28,80 V<byte value="xd"/>AGM2 : 28,80 V</translation>
    </message>
    <message>
        <source>Floating voltage in 12V mode : <byte value="xd"/>Default/Gel: 13.80V<byte value="xd"/>Lead Acid/AGM1: 13.45V<byte value="xd"/>AGM2: 13.50V</source>
        <translation>Tension de floating en mode 12 V : <byte value="xd"/>Par défaut/Gel : 13,80 V<byte value="xd"/>Plomb ouvert/AGM1 : 13,45 V<byte value="xd"/>AGM2 : 13,50 V</translation>
    </message>
    <message>
        <source>Floating voltage in 24V mode : <byte value="xd"/>Default/Gel: 27.60V<byte value="xd"/>Lead Acid/AGM1: 26.90V<byte value="xd"/>AGM2: 27.00V</source>
        <translation>Tension de floating en mode 24 V : <byte value="xd"/>Par défaut/Gel : 27,60 V<byte value="xd"/>Plomb ouvert/AGM1 : 26,90 V<byte value="xd"/>AGM2 : 27,00 V</translation>
    </message>
    <message>
        <source>edit value</source>
        <translation>modifier la valeur</translation>
    </message>
    <message>
        <source>written %1, the converter holds %2</source>
        <translation>%1 écrit, le convertisseur garde %2</translation>
    </message>
    <message>
        <source>Only whole raw numbers from 0 to 65535 are accepted.</source>
        <translation>Seuls les nombres bruts entiers de 0 à 65535 sont acceptés.</translation>
    </message>
    <message>
        <source>Only whole raw numbers from 0 to 65535 are accepted, such as %1 for %2 %3.</source>
        <translation>Seuls les nombres bruts entiers de 0 à 65535 sont acceptés, par exemple %1 pour %2 %3.</translation>
    </message>
    <message>
        <source>range %1 to %2</source>
        <translation>plage de %1 à %2</translation>
    </message>
    <message>
        <source>default %1</source>
        <translation>par défaut %1</translation>
    </message>
    <message>
        <source>Adresse</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Defaut</source>
        <translation>Défaut</translation>
    </message>
    <message>
        <source>Unité</source>
        <translation>Unité</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>Real value</source>
        <translation>Valeur réelle</translation>
    </message>
    <message>
        <source>%1 is still locked by process %2, which has ended: its lock file was left behind, and your account may not remove it. Remove it with%3then %4.</source>
        <translation>%1 est toujours verrouillé par le processus %2, qui est terminé : son fichier de verrou est resté, et votre compte ne peut pas le supprimer. Supprimez-le avec%3puis %4.</translation>
    </message>
</context>
<context>
    <name>qm03app</name>
    <message>
        <source>Norvane QM-03 diagnostic and configuration tool</source>
        <translation>Outil de diagnostic et de configuration Norvane QM-03</translation>
    </message>
</context>
<context>
    <name>qm03app::BenchControl</name>
    <message>
        <source>Apply Settings File to All</source>
        <translation>Appliquer un fichier de réglages à tous</translation>
    </message>
    <message>
        <source>Flash All</source>
        <translation>Flasher tous</translation>
    </message>
</context>
<context>
    <name>qm03app::ConverterList</name>
    <message>
        <source>live</source>
        <translation>en direct</translation>
    </message>
    <message>
        <source>silent</source>
        <translation>muet</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>débranché</translation>
    </message>
    <message>
        <source>flashing</source>
        <translation>flashage</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>fermé</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Serial #</source>
        <translation>N° de série</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Données</translation>
    </message>
    <message>
        <source>Faults</source>
        <translation>Défauts</translation>
    </message>
    <message>
        <source>Job</source>
        <translation>Tâche</translation>
    </message>
    <message>
        <source>Apply settings file to all…</source>
        <translation>Appliquer un fichier de réglages à tous…</translation>
    </message>
    <message>
        <source>Flash all…</source>
        <translation>Flasher tous…</translation>
    </message>
    <message>
        <source>Another converter in the list answered with the same serial number: one of them is not the unit it says it is.</source>
        <translation>Un autre convertisseur de la liste a répondu avec le même numéro de série : l&apos;un d&apos;eux n&apos;est pas l&apos;appareil qu&apos;il prétend être.</translation>
    </message>
    <message>
        <source>No fault lamp lit</source>
        <translation>Aucun voyant de défaut allumé</translation>
    </message>
</context>
<context>
    <name>qm03app::FaultAlerts</name>
    <message>
        <source>QM-03 on %1</source>
        <translation>QM-03 sur %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Alarm on the converter</source>
        <translation>Alarme sur le convertisseur</translation>
    </message>
    <message>
        <source>Warning on the converter</source>
        <translation>Avertissement sur le convertisseur</translation>
    </message>
    <message>
        <source>%1: fell silent</source>
        <translation>%1 : ne répond plus</translation>
    </message>
    <message>
        <source>No data from the converter.</source>
        <translation>Aucune donnée du convertisseur.</translation>
    </message>
</context>
<context>
    <name>qm03app::FirmwarePage</name>
    <message>
        <source>Firmware Selection</source>
        <translation>Choix du firmware</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programmer</translation>
    </message>
    <message>
        <source>drop .hex file here</source>
        <translation>déposez le fichier .hex ici</translation>
    </message>
    <message>
        <source>Select File</source>
        <translation>Choisir le fichier</translation>
    </message>
    <message>
        <source>Cancel Button</source>
        <translation>Bouton d&apos;annulation</translation>
    </message>
    <message>
        <source>Suggested Filename</source>
        <translation>Nom de fichier proposé</translation>
    </message>
    <message>
        <source>Title bar text</source>
        <translation>Texte de la barre de titre</translation>
    </message>
    <message>
        <source>Select Firmware File</source>
        <translation>Choisir le fichier de firmware</translation>
    </message>
</context>
<context>
    <name>qm03app::MainMenuBar</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Connect a&amp;nother converter…</source>
        <translation>Connecter un &amp;autre convertisseur…</translation>
    </message>
    <message>
        <source>&amp;Load Settings…</source>
        <translation>&amp;Charger des réglages…</translation>
    </message>
    <message>
        <source>Co&amp;mpare with File…</source>
        <translation>Co&amp;mparer avec un fichier…</translation>
    </message>
    <message>
        <source>&amp;Publishing…</source>
        <translation>&amp;Publication…</translation>
    </message>
    <message>
        <source>not publishing</source>
        <translation>pas de publication</translation>
    </message>
    <message>
        <source>Open &amp;Log…</source>
        <translation>Ouvrir un &amp;journal…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Édition</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>Co&amp;pier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Trends…</source>
        <translation>&amp;Tendances…</translation>
    </message>
    <message>
        <source>Converter &amp;List</source>
        <translation>&amp;Liste des convertisseurs</translation>
    </message>
    <message>
        <source>&amp;Save Settings…</source>
        <translation>&amp;Enregistrer les réglages…</translation>
    </message>
    <message>
        <source>&amp;Save Settings (after a settings read)</source>
        <translation>&amp;Enregistrer les réglages (après une lecture des réglages)</translation>
    </message>
</context>
<context>
    <name>qm03app::MainWindow</name>
    <message>
        <source>QM-03 Diagnostic tool</source>
        <translation>Outil de diagnostic QM-03</translation>
    </message>
    <message>
        <source>Serial Port</source>
        <translation>Port série</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Log the status at 1Hz in folder \My Documents</source>
        <translation>Enregistre l&apos;état à 1 Hz dans le dossier \Mes documents</translation>
    </message>
    <message>
        <source>firmware version</source>
        <translation>version du firmware</translation>
    </message>
    <message>
        <source>Serial #</source>
        <translation>N° de série</translation>
    </message>
    <message>
        <source>Download drivers</source>
        <translation>Télécharger les pilotes</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Raw Data</source>
        <translation>Données brutes</translation>
    </message>
    <message>
        <source>Baud Rate</source>
        <translation>Débit</translation>
    </message>
    <message>
        <source>Converters</source>
        <translation>Convertisseurs</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>The converter&apos;s serial device %1 is gone: the adapter was unplugged or the converter switched off. The link comes back by itself when it is plugged in again; press Disconnect to stop waiting.</source>
        <translation>Le périphérique série %1 du convertisseur a disparu : l&apos;adaptateur a été débranché ou le convertisseur éteint. La liaison revient d&apos;elle-même quand il est rebranché ; appuyez sur Déconnecter pour ne plus attendre.</translation>
    </message>
    <message>
        <source>A firmware update is running. Closing now interrupts it and can leave the converter without working firmware.</source>
        <translation>Une mise à jour du firmware est en cours. Fermer maintenant l&apos;interrompt et peut laisser le convertisseur sans firmware en état de marche.</translation>
    </message>
    <message>
        <source>Keep Running</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Close Anyway</source>
        <translation>Fermer quand même</translation>
    </message>
    <message>
        <source>Publishing</source>
        <translation>La publication</translation>
    </message>
    <message>
        <source>Trends</source>
        <translation>La fenêtre Tendances</translation>
    </message>
</context>
<context>
    <name>qm03app::PortChooser</name>
    <message>
        <source>Connect another converter</source>
        <translation>Connecter un autre convertisseur</translation>
    </message>
    <message>
        <source>Serial port of the converter to add:</source>
        <translation>Port série du convertisseur à ajouter :</translation>
    </message>
    <message>
        <source>Every serial port is in use: plug in the converter&apos;s adapter.</source>
        <translation>Tous les ports série sont utilisés : branchez l&apos;adaptateur du convertisseur.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
</context>
<context>
    <name>qm03app::PublishingControl</name>
    <message>
        <source>not publishing</source>
        <translation>pas de publication</translation>
    </message>
    <message>
        <source>waiting for the MQTT password (File › Publishing…)</source>
        <translation>en attente du mot de passe MQTT (Fichier › Publication…)</translation>
    </message>
    <message>
        <source>reading the MQTT password from the keyring</source>
        <translation>lecture du mot de passe MQTT dans le trousseau</translation>
    </message>
    <message>
        <source>waiting for the converter&apos;s serial number</source>
        <translation>en attente du numéro de série du convertisseur</translation>
    </message>
    <message>
        <source>sending Signal K to %1</source>
        <translation>envoi Signal K vers %1</translation>
    </message>
</context>
<context>
    <name>qm03app::PublishingDialog</name>
    <message>
        <source>Publishing</source>
        <translation>Publication</translation>
    </message>
    <message>
        <source>MQTT</source>
        <translation>MQTT</translation>
    </message>
    <message>
        <source>Publish to an MQTT broker</source>
        <translation>Publier vers un broker MQTT</translation>
    </message>
    <message>
        <source>host[:port], port 1883 if none (8883 with TLS)</source>
        <translation>hôte[:port], port 1883 par défaut (8883 avec TLS)</translation>
    </message>
    <message>
        <source>TLS</source>
        <translation>TLS</translation>
    </message>
    <message>
        <source>the system&apos;s certificates</source>
        <translation>les certificats du système</translation>
    </message>
    <message>
        <source>Broker:</source>
        <translation>Broker :</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Base topic:</source>
        <translation>Topic de base :</translation>
    </message>
    <message>
        <source>Discovery prefix:</source>
        <translation>Préfixe de découverte :</translation>
    </message>
    <message>
        <source>CA file:</source>
        <translation>Fichier CA :</translation>
    </message>
    <message>
        <source>Signal K</source>
        <translation>Signal K</translation>
    </message>
    <message>
        <source>Send Signal K deltas by UDP</source>
        <translation>Envoyer les deltas Signal K par UDP</translation>
    </message>
    <message>
        <source>host:port</source>
        <translation>hôte:port</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Serveur :</translation>
    </message>
    <message>
        <source>Also as the batteries&apos; voltages (off when a battery monitor sends them)</source>
        <translation>Aussi comme tensions des batteries (désactivez si un moniteur de batterie les envoie)</translation>
    </message>
    <message>
        <source>Fault alerts on the desktop</source>
        <translation>Alertes de défaut sur le bureau</translation>
    </message>
    <message>
        <source>No keyring is running, so the password is not saved; it is asked for each time.</source>
        <translation>Aucun trousseau n&apos;est actif : le mot de passe n&apos;est pas conservé et il est demandé à chaque fois.</translation>
    </message>
    <message>
        <source>needed each time publishing starts</source>
        <translation>demandé à chaque démarrage de la publication</translation>
    </message>
    <message>
        <source>kept in the desktop&apos;s keyring</source>
        <translation>conservé dans le trousseau du bureau</translation>
    </message>
</context>
<context>
    <name>qm03app::PublishingSettings</name>
    <message>
        <source>MQTT broker: </source>
        <translation>Broker MQTT : </translation>
    </message>
    <message>
        <source>Base topic: </source>
        <translation>Topic de base : </translation>
    </message>
    <message>
        <source>Discovery prefix: </source>
        <translation>Préfixe de découverte : </translation>
    </message>
    <message>
        <source>CA file: cannot be read</source>
        <translation>Fichier CA : illisible</translation>
    </message>
    <message>
        <source>Signal K: </source>
        <translation>Signal K : </translation>
    </message>
</context>
<context>
    <name>qm03app::RawDataPage</name>
    <message>
        <source>Paused while you read: scroll back to the top and clear the selection to follow the frames again.</source>
        <translation>En pause pendant votre lecture : remontez en haut et effacez la sélection pour suivre de nouveau les trames.</translation>
    </message>
</context>
<context>
    <name>qm03app::SettingsFiles</name>
    <message>
        <source>Settings files (*.txt);;All files (*)</source>
        <translation>Fichiers de réglages (*.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Save Settings</source>
        <translation>Enregistrer les réglages</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1. Choose another folder.</source>
        <translation>Les réglages n&apos;ont pas pu être enregistrés dans %1. Choisissez un autre dossier.</translation>
    </message>
    <message>
        <source>The file %1 could not be read.</source>
        <translation>Le fichier %1 n&apos;a pas pu être lu.</translation>
    </message>
    <message>
        <source>Load Settings</source>
        <translation>Charger des réglages</translation>
    </message>
    <message>
        <source>Compare with File</source>
        <translation>Comparer avec un fichier</translation>
    </message>
</context>
<context>
    <name>qm03app::SettingsPage</name>
    <message>
        <source>! CAUTION : change the settings at your own risk !
! OVERCHARGING a battery can lead to FIRE or explosion, make sure the settings are compatible with your batteries.
! UNDERCHARGING can lead to prematured aging and sulfation.
Please refer to battery datasheet to select the right voltage values.</source>
        <translation>! ATTENTION : modifiez les réglages à vos risques et périls !
! SURCHARGER une batterie peut provoquer un INCENDIE ou une explosion : assurez-vous que les réglages conviennent à vos batteries.
! SOUS-CHARGER entraîne un vieillissement prématuré et une sulfatation.
Reportez-vous à la fiche technique de la batterie pour choisir les bonnes tensions.</translation>
    </message>
    <message>
        <source>Read Settings</source>
        <translation>Lire les réglages</translation>
    </message>
    <message>
        <source>Write Settings</source>
        <translation>Écrire les réglages</translation>
    </message>
    <message>
        <source>file: %1</source>
        <translation>fichier : %1</translation>
    </message>
</context>
<context>
    <name>qm03app::StatusPage</name>
    <message>
        <source>Warnings and Errors</source>
        <translation>Avertissements et erreurs</translation>
    </message>
    <message>
        <source>Input Voltage [V]</source>
        <translation>Tension d&apos;entrée [V]</translation>
    </message>
    <message>
        <source>Output Voltage 1 [V]</source>
        <translation>Tension sortie 1 [V]</translation>
    </message>
    <message>
        <source>Output Current 1 [A]</source>
        <translation>Courant sortie 1 [A]</translation>
    </message>
    <message>
        <source>Output Voltage 2 [V]</source>
        <translation>Tension sortie 2 [V]</translation>
    </message>
    <message>
        <source>Output Current 2 [A]</source>
        <translation>Courant sortie 2 [A]</translation>
    </message>
    <message>
        <source>Power [W]</source>
        <translation>Puissance [W]</translation>
    </message>
    <message>
        <source>Box temperature [°C]</source>
        <translation>Temp. boîtier [°C]</translation>
    </message>
    <message>
        <source>RPM</source>
        <translation>Tr/min</translation>
    </message>
</context>
<context>
    <name>qm03app::TrendCharts</name>
    <message>
        <source>Last 1 minute</source>
        <translation>Dernière minute</translation>
    </message>
    <message>
        <source>Last 10 minutes</source>
        <translation>10 dernières minutes</translation>
    </message>
    <message>
        <source>Last 60 minutes</source>
        <translation>60 dernières minutes</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>24 dernières heures</translation>
    </message>
    <message>
        <source>QM-03 Trends</source>
        <translation>Tendances QM-03</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>Back to the live charts of the connected converter</source>
        <translation>Revenir aux courbes en direct du convertisseur connecté</translation>
    </message>
    <message>
        <source>Open Log…</source>
        <translation>Ouvrir un journal…</translation>
    </message>
    <message>
        <source>Export PNG…</source>
        <translation>Exporter en PNG…</translation>
    </message>
    <message>
        <source>Move the pointer over the charts to read the values.</source>
        <translation>Passez le pointeur sur les courbes pour lire les valeurs.</translation>
    </message>
    <message>
        <source>Open Log</source>
        <translation>Ouvrir un journal</translation>
    </message>
    <message>
        <source>CSV status logs (*.csv);;All files (*)</source>
        <translation>Journaux d&apos;état CSV (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Unable to open the file %1: %2.
Check that it still exists and that you may read it.</source>
        <translation>Impossible d&apos;ouvrir le fichier %1 : %2.
Vérifiez qu&apos;il existe toujours et que vous avez le droit de le lire.</translation>
    </message>
    <message>
        <source>Export PNG</source>
        <translation>Exporter en PNG</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>Images PNG (*.png)</translation>
    </message>
    <message>
        <source>Unable to save the picture %1.
Choose a folder you can write to.</source>
        <translation>Impossible d&apos;enregistrer l&apos;image %1.
Choisissez un dossier où vous pouvez écrire.</translation>
    </message>
    <message>
        <source>Live, </source>
        <translation>Direct, </translation>
    </message>
    <message>
        <source>connected</source>
        <translation>connecté</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>non connecté</translation>
    </message>
    <message>
        <source>   no data</source>
        <translation>   aucune donnée</translation>
    </message>
</context>
<context>
    <name>qm03engine::BenchJob</name>
    <message>
        <source>waiting</source>
        <translation>en attente</translation>
    </message>
    <message>
        <source>running</source>
        <translation>en cours</translation>
    </message>
    <message>
        <source>done</source>
        <translation>terminé</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>%1 of %2 converters flashed.</source>
        <translation>%1 convertisseur(s) sur %2 flashé(s).</translation>
    </message>
    <message>
        <source>%1 of %2 converters set from the file.</source>
        <translation>%1 convertisseur(s) sur %2 réglé(s) depuis le fichier.</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>déconnecté</translation>
    </message>
    <message>
        <source>busy: a settings read, write or firmware run is on</source>
        <translation>occupé : une lecture ou écriture des réglages, ou une mise à jour du firmware, est en cours</translation>
    </message>
    <message>
        <source>the Settings page holds edits not yet written</source>
        <translation>la page Réglages contient des modifications non encore écrites</translation>
    </message>
    <message>
        <source>no data from the converter</source>
        <translation>aucune donnée du convertisseur</translation>
    </message>
    <message>
        <source>No settings backup: the converter sends no data.</source>
        <translation>Pas de sauvegarde des réglages : le convertisseur n&apos;envoie aucune donnée.</translation>
    </message>
    <message>
        <source>reading the settings</source>
        <translation>lecture des réglages</translation>
    </message>
    <message>
        <source>already holds every value</source>
        <translation>contient déjà toutes les valeurs</translation>
    </message>
    <message>
        <source>writing %1 settings</source>
        <translation>écriture de %1 réglages</translation>
    </message>
    <message>
        <source>%1 not read back</source>
        <translation>%1 non relu</translation>
    </message>
    <message>
        <source>%1 holds %2, not %3</source>
        <translation>%1 contient %2, et non %3</translation>
    </message>
    <message>
        <source>%1 settings written and verified</source>
        <translation>%1 réglages écrits et vérifiés</translation>
    </message>
    <message>
        <source>flashing</source>
        <translation>flashage</translation>
    </message>
</context>
<context>
    <name>qm03engine::ConverterSet</name>
    <message>
        <source>The serial connection could not be opened.</source>
        <translation>La connexion série n&apos;a pas pu être ouverte.</translation>
    </message>
    <message>
        <source>The serial device %1 is no longer present.</source>
        <translation>Le périphérique série %1 n&apos;est plus présent.</translation>
    </message>
    <message>
        <source>%1 is already connected.</source>
        <translation>%1 est déjà connecté.</translation>
    </message>
    <message>
        <source>Its converter, %1, is in the list of converters.</source>
        <translation>Son convertisseur, %1, figure dans la liste des convertisseurs.</translation>
    </message>
    <message>
        <source>Choose another port.</source>
        <translation>Choisissez un autre port.</translation>
    </message>
</context>
<context>
    <name>qm03engine::FirmwareRun</name>
    <message>
        <source>No firmware file is chosen.</source>
        <translation>Aucun fichier de firmware n&apos;est choisi.</translation>
    </message>
    <message>
        <source>The file %1 is a folder.</source>
        <translation>Le fichier %1 est un dossier.</translation>
    </message>
    <message>
        <source>The file %1 does not exist.</source>
        <translation>Le fichier %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The file %1 cannot be read: %2.</source>
        <translation>Le fichier %1 ne peut pas être lu : %2.</translation>
    </message>
</context>
<context>
    <name>qm03engine::Plugin</name>
    <message>
        <source>%1 is unavailable: its plugin %2 is missing. Reinstall %3 to get it back.</source>
        <translation>%1 n&apos;est pas disponible : son module %2 est absent. Réinstallez %3 pour le retrouver.</translation>
    </message>
    <message>
        <source>%1 is unavailable: its plugin %2 could not be loaded (%3). Reinstall %4 to repair it.</source>
        <translation>%1 n&apos;est pas disponible : son module %2 n&apos;a pas pu être chargé (%3). Réinstallez %4 pour le réparer.</translation>
    </message>
    <message>
        <source>%1 is unavailable: %2 is not this version&apos;s plugin for it. Reinstall %3 to repair it.</source>
        <translation>%1 n&apos;est pas disponible : %2 n&apos;est pas son module pour cette version. Réinstallez %3 pour le réparer.</translation>
    </message>
</context>
<context>
    <name>qm03engine::SerialPortLink</name>
    <message>
        <source>The device is locked by another program.</source>
        <translation>Le périphérique est verrouillé par un autre programme.</translation>
    </message>
    <message>
        <source>The device&apos;s lock file could not be written.</source>
        <translation>Le fichier de verrou du périphérique n&apos;a pas pu être écrit.</translation>
    </message>
    <message>
        <source>The device&apos;s lock file was left by a program that has ended, and cannot be removed.</source>
        <translation>Le fichier de verrou du périphérique a été laissé par un programme terminé et ne peut pas être supprimé.</translation>
    </message>
</context>
<context>
    <name>qm03engine::Session</name>
    <message>
        <source>The serial connection could not be opened.</source>
        <translation>La connexion série n&apos;a pas pu être ouverte.</translation>
    </message>
    <message>
        <source>The selected serial device is no longer present.</source>
        <translation>Le périphérique série choisi n&apos;est plus présent.</translation>
    </message>
    <message>
        <source>unplugged, waiting…</source>
        <translation>débranché, en attente…</translation>
    </message>
</context>
<context>
    <name>qm03engine::SettingsStorage</name>
    <message>
        <source>No settings backup: no settings read has completed since connecting.</source>
        <translation>Pas de sauvegarde des réglages : aucune lecture des réglages n&apos;a abouti depuis la connexion.</translation>
    </message>
    <message>
        <source>No settings backup: the system names no Documents folder.</source>
        <translation>Pas de sauvegarde des réglages : le système n&apos;indique aucun dossier Documents.</translation>
    </message>
    <message>
        <source>No settings backup: the folder %1 could not be made.</source>
        <translation>Pas de sauvegarde des réglages : le dossier %1 n&apos;a pas pu être créé.</translation>
    </message>
    <message>
        <source>No settings backup: %1 could not be written (%2).</source>
        <translation>Pas de sauvegarde des réglages : %1 n&apos;a pas pu être écrit (%2).</translation>
    </message>
    <message>
        <source>Settings backed up to %1</source>
        <translation>Réglages sauvegardés dans %1</translation>
    </message>
    <message>
        <source>No settings backup: %1 already holds %2 backups of this second.</source>
        <translation>Pas de sauvegarde des réglages : %1 contient déjà %2 sauvegardes de cette seconde.</translation>
    </message>
    <message>
        <source>1 setting differs from %1</source>
        <translation>1 réglage diffère de %1</translation>
    </message>
    <message>
        <source>%1 settings differ from %2</source>
        <translation>%1 réglages diffèrent de %2</translation>
    </message>
</context>
</TS>
