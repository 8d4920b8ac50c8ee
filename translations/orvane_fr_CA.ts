<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_CA" sourcelanguage="en">
<context>
    <name>AdapterDialog</name>
    <message>
        <source>Assign adapters</source>
        <translation>Attribuer les adaptateurs</translation>
    </message>
    <message>
        <source>Serial &amp;adapters present:</source>
        <translation>&amp;Adaptateurs série présents&#xa0;:</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Périphérique</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>Fabricant</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>USB id</source>
        <translation>ID USB</translation>
    </message>
    <message>
        <source>Stable name</source>
        <translation>Nom stable</translation>
    </message>
    <message>
        <source>Serial adapters</source>
        <translation>Adaptateurs série</translation>
    </message>
    <message>
        <source>The serial adapters present; choose one to give it a port number.</source>
        <translation>Les adaptateurs série présents; choisissez-en un pour lui donner un numéro de port.</translation>
    </message>
    <message>
        <source>No serial adapter found. Plug one in and press Refresh.</source>
        <translation>Aucun adaptateur série trouvé. Branchez-en un et appuyez sur Actualiser.</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>Ac&amp;tualiser</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Lists the adapters and the links anew.</source>
        <translation>Liste de nouveau les adaptateurs et les liens.</translation>
    </message>
    <message>
        <source>Port &amp;number:</source>
        <translation>&amp;Numéro de port&#xa0;:</translation>
    </message>
    <message>
        <source>Port number</source>
        <translation>Numéro de port</translation>
    </message>
    <message>
        <source>&amp;Assign to port</source>
        <translation>A&amp;ttribuer au port</translation>
    </message>
    <message>
        <source>Assign to port</source>
        <translation>Attribuer au port</translation>
    </message>
    <message>
        <source>Links the chosen port number to the chosen adapter.</source>
        <translation>Lie le numéro de port choisi à l&apos;adaptateur choisi.</translation>
    </message>
    <message>
        <source>Port &amp;links:</source>
        <translation>&amp;Liens des ports&#xa0;:</translation>
    </message>
    <message>
        <source>Leads to</source>
        <translation>Mène à</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Port links</source>
        <translation>Liens des ports</translation>
    </message>
    <message>
        <source>What each port number opens; dangling links lead to nothing.</source>
        <translation>Ce que chaque numéro de port ouvre; un lien brisé ne mène à rien.</translation>
    </message>
    <message>
        <source>R&amp;emove link</source>
        <translation>&amp;Supprimer le lien</translation>
    </message>
    <message>
        <source>Remove link</source>
        <translation>Supprimer le lien</translation>
    </message>
    <message>
        <source>Removes the chosen port&apos;s link.</source>
        <translation>Supprime le lien du port choisi.</translation>
    </message>
    <message>
        <source>The links live in %1. Changes take effect at the next Connect.</source>
        <translation>Les liens se trouvent dans %1. Les changements prennent effet à la prochaine connexion (Connect).</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>This adapter has no stable name; the link leads to its device.</source>
        <translation>Cet adaptateur n&apos;a pas de nom stable; le lien mène à son périphérique.</translation>
    </message>
    <message>
        <source>no link: the port opens %1</source>
        <translation>aucun lien&#xa0;: le port ouvre %1</translation>
    </message>
    <message>
        <source>linked</source>
        <translation>lié</translation>
    </message>
    <message>
        <source>dangling: nothing is there (adapter unplugged?)</source>
        <translation>brisé&#xa0;: rien ne s&apos;y trouve (adaptateur débranché?)</translation>
    </message>
    <message>
        <source>not a serial device</source>
        <translation>pas un périphérique série</translation>
    </message>
    <message>
        <source>not a link (left alone)</source>
        <translation>pas un lien (laissé tel quel)</translation>
    </message>
    <message>
        <source>%1, where nothing is now</source>
        <translation>%1, où il n&apos;y a plus rien</translation>
    </message>
    <message>
        <source>Replace the link?</source>
        <translation>Remplacer le lien?</translation>
    </message>
    <message>
        <source>Port %1 leads to %2.

Replace that link with one to %3?</source>
        <translation>Le port %1 mène à %2.

Remplacer ce lien par un lien vers %3?</translation>
    </message>
</context>
<context>
    <name>CalibrationFile</name>
    <message>
        <source>nothing</source>
        <translation>rien</translation>
    </message>
    <message>
        <source>a list</source>
        <translation>une liste</translation>
    </message>
    <message>
        <source>an object</source>
        <translation>un objet</translation>
    </message>
    <message>
        <source>The file has an entry this version does not know: &quot;%1&quot;.</source>
        <translation>Le fichier contient une entrée que cette version ne connaît pas&#xa0;: «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>The time the file was saved (&quot;saved&quot;) is %1, not a date and time.</source>
        <translation>L&apos;heure d&apos;enregistrement du fichier («&#xa0;saved&#xa0;») est %1, et non une date et une heure.</translation>
    </message>
    <message>
        <source>The program that saved the file (&quot;program&quot;) is %1, not a text.</source>
        <translation>Le programme qui a enregistré le fichier («&#xa0;program&#xa0;») est %1, et non un texte.</translation>
    </message>
    <message>
        <source>The file names no unit (&quot;unit&quot; is %1).</source>
        <translation>Le fichier ne nomme aucun boîtier («&#xa0;unit&#xa0;» est %1).</translation>
    </message>
    <message>
        <source>The unit has an entry this version does not know: &quot;%1&quot;.</source>
        <translation>Le boîtier a une entrée que cette version ne connaît pas&#xa0;: «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>The unit&apos;s model byte and model code must be numbers from 0 to 255 (they are %1 and %2).</source>
        <translation>L&apos;octet de modèle et le code de modèle du boîtier doivent être des nombres de 0 à 255 (ils sont %1 et %2).</translation>
    </message>
    <message>
        <source>The unit&apos;s model and lot lines must be texts (they are %1 and %2).</source>
        <translation>Les lignes de modèle et de lot du boîtier doivent être des textes (elles sont %1 et %2).</translation>
    </message>
    <message>
        <source>The unit&apos;s mode byte is %1, not a number from 0 to 255.</source>
        <translation>L&apos;octet de mode du boîtier est %1, et non un nombre de 0 à 255.</translation>
    </message>
    <message>
        <source>The table entry is %1; it is &quot;%2&quot; or &quot;%3&quot;.</source>
        <translation>L&apos;entrée de la table est %1; elle vaut «&#xa0;%2&#xa0;» ou «&#xa0;%3&#xa0;».</translation>
    </message>
    <message>
        <source>The file holds no settings (&quot;settings&quot; is %1).</source>
        <translation>Le fichier ne contient aucun réglage («&#xa0;settings&#xa0;» est %1).</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is %2, not an object.</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» est %2, et non un objet.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; has an entry this version does not know: &quot;%2&quot;.</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» a une entrée que cette version ne connaît pas&#xa0;: «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; needs its label and shown value as texts.</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» doit avoir son libellé et sa valeur affichée sous forme de textes.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is at position %2, outside the parameter image (0 to %3).</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» est à la position %2, hors de l&apos;image des paramètres (0 à %3).</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; needs its bytes as a list of one or two numbers (it has %2).</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» doit avoir ses octets sous forme de liste d&apos;un ou deux nombres (il en a %2).</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; holds %2, out of the range of a byte (0 to 255).</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» contient %2, hors des limites d&apos;un octet (0 à 255).</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Le fichier est vide.</translation>
    </message>
    <message>
        <source>The file is too large for a calibration file (%1; at most %2).</source>
        <translation>Le fichier est trop gros pour un fichier d&apos;étalonnage (%1; au plus %2).</translation>
    </message>
    <message>
        <source>The file ends too early: it was cut off, or not written completely.</source>
        <translation>Le fichier se termine trop tôt&#xa0;: il a été tronqué ou n&apos;a pas été écrit au complet.</translation>
    </message>
    <message>
        <source>This is not a calibration file: it is no JSON document (%1 at byte %2).</source>
        <translation>Ce n&apos;est pas un fichier d&apos;étalonnage&#xa0;: ce n&apos;est pas un document JSON (%1 à l&apos;octet %2).</translation>
    </message>
    <message>
        <source>This is not a calibration file.</source>
        <translation>Ce n&apos;est pas un fichier d&apos;étalonnage.</translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is given twice; it must be given once, so that the file reads the same in every program.</source>
        <translation>L&apos;entrée «&#xa0;%1&#xa0;» est donnée deux fois; elle doit l&apos;être une seule fois, pour que le fichier se lise de la même façon dans tous les programmes.</translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is given twice in %2; it must be given once, so that the file reads the same in every program.</source>
        <translation>L&apos;entrée «&#xa0;%1&#xa0;» est donnée deux fois dans %2; elle doit l&apos;être une seule fois, pour que le fichier se lise de la même façon dans tous les programmes.</translation>
    </message>
    <message>
        <source>This is not an Orvane calibration file (its format is %1).</source>
        <translation>Ce n&apos;est pas un fichier d&apos;étalonnage Orvane (son format est %1).</translation>
    </message>
    <message>
        <source>The file&apos;s version is %1, not a version number.</source>
        <translation>La version du fichier est %1, et non un numéro de version.</translation>
    </message>
    <message>
        <source>This file was saved by a newer Orvane (file version %1); this Orvane reads version %2.</source>
        <translation>Ce fichier a été enregistré par un Orvane plus récent (version de fichier %1); cet Orvane lit la version %2.</translation>
    </message>
    <message>
        <source>The file is for a unit Orvane does not know.</source>
        <translation>Le fichier est pour un boîtier qu&apos;Orvane ne connaît pas.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Le fichier n&apos;existe pas.</translation>
    </message>
    <message>
        <source>This is not a file.</source>
        <translation>Ce n&apos;est pas un fichier.</translation>
    </message>
    <message>
        <source>The file is for a unit Orvane does not know (model byte %1).</source>
        <translation>Le fichier est pour un boîtier qu&apos;Orvane ne connaît pas (octet de modèle %1).</translation>
    </message>
    <message>
        <source>The unit&apos;s &quot;%1&quot; does not suit its model.</source>
        <translation>L&apos;entrée «&#xa0;%1&#xa0;» du boîtier ne convient pas à son modèle.</translation>
    </message>
    <message>
        <source>The unit&apos;s &quot;%1&quot; reads &quot;%2&quot;, but its model and settings make it &quot;%3&quot;.</source>
        <translation>L&apos;entrée «&#xa0;%1&#xa0;» du boîtier indique «&#xa0;%2&#xa0;», mais son modèle et ses réglages en font «&#xa0;%3&#xa0;».</translation>
    </message>
    <message>
        <source>The file&apos;s table entry does not suit the unit and its mode.</source>
        <translation>L&apos;entrée de table du fichier ne convient pas au boîtier ni à son mode.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is missing.</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» est manquant.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; does not belong to this unit, or is given twice.</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» n&apos;appartient pas à ce boîtier, ou est donné deux fois.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is at position %2; it belongs at position %3.</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» est à la position %2; sa place est à la position %3.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; has %2 bytes; it has %3.</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» a %2 octets; il en a %3.</translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; shows &quot;%2&quot;, but its bytes show &quot;%3&quot;: the file was changed or damaged.</source>
        <translation>Le réglage «&#xa0;%1&#xa0;» affiche «&#xa0;%2&#xa0;», mais ses octets donnent «&#xa0;%3&#xa0;»&#xa0;: le fichier a été modifié ou endommagé.</translation>
    </message>
    <message>
        <source>The file does not describe a unit&apos;s calibration.</source>
        <translation>Le fichier ne décrit pas l&apos;étalonnage d&apos;un boîtier.</translation>
    </message>
</context>
<context>
    <name>CalibrationJob</name>
    <message>
        <source>the unit answered with model byte %1, which names no unit this program knows</source>
        <translation>le boîtier a répondu avec l&apos;octet de modèle %1, qui ne correspond à aucun boîtier connu de ce programme</translation>
    </message>
    <message>
        <source>%1 is not restored: %2 Nothing was sent.</source>
        <translation>%1 n&apos;est pas restauré&#xa0;: %2 Rien n&apos;a été envoyé.</translation>
    </message>
    <message>
        <source>connected: %1, lot %2</source>
        <translation>connecté&#xa0;: %1, lot %2</translation>
    </message>
    <message>
        <source>the calibration could not be saved to %1: %2</source>
        <translation>l&apos;étalonnage n&apos;a pas pu être enregistré dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>saved %1 (the turbo table was not read)</source>
        <translation>%1 enregistré (la table turbo n&apos;a pas été lue)</translation>
    </message>
    <message>
        <source>saved %1</source>
        <translation>%1 enregistré</translation>
    </message>
    <message>
        <source>%1 is not restored: it was saved from a %2 (model code %3); the ECU is a %4 (model code %5). Nothing was sent.</source>
        <translation>%1 n&apos;est pas restauré&#xa0;: il a été enregistré à partir d&apos;un %2 (code de modèle %3); le calculateur est un %4 (code de modèle %5). Rien n&apos;a été envoyé.</translation>
    </message>
    <message>
        <source>left as the ECU holds it: %1 (%2 in the file): %3</source>
        <translation>laissé tel que le calculateur le contient&#xa0;: %1 (%2 dans le fichier)&#xa0;: %3</translation>
    </message>
    <message>
        <source>nothing to restore</source>
        <translation>rien à restaurer</translation>
    </message>
    <message>
        <source>nothing to restore: the ECU holds the file&apos;s values</source>
        <translation>rien à restaurer&#xa0;: le calculateur contient les valeurs du fichier</translation>
    </message>
    <message>
        <source>nothing of %1 can be restored.</source>
        <translation>rien de %1 ne peut être restauré.</translation>
    </message>
    <message>
        <source>restoring 1 setting</source>
        <translation>restauration d&apos;un réglage</translation>
    </message>
    <message>
        <source>restoring %1 settings</source>
        <translation>restauration de %1 réglages</translation>
    </message>
    <message>
        <source>%1 of the values sent did not take; the ECU reports otherwise. Write was not sent.</source>
        <translation>%1 des valeurs envoyées n&apos;ont pas été prises; le calculateur indique autre chose. Write n&apos;a pas été envoyé.</translation>
    </message>
    <message>
        <source>%1 of %2 settings did not take; not stored</source>
        <translation>%1 réglages sur %2 n&apos;ont pas été pris; non mémorisé</translation>
    </message>
    <message>
        <source>verified</source>
        <translation>vérifié</translation>
    </message>
    <message>
        <source>the write command could not be sent: the values are not stored.</source>
        <translation>la commande d&apos;écriture n&apos;a pas pu être envoyée&#xa0;: les valeurs ne sont pas mémorisées.</translation>
    </message>
    <message>
        <source>%1 settings restored and verified; Write could not be sent</source>
        <translation>%1 réglages restaurés et vérifiés; Write n&apos;a pas pu être envoyé</translation>
    </message>
    <message>
        <source>write sent</source>
        <translation>Write envoyé</translation>
    </message>
    <message>
        <source>%1 settings restored, verified and stored with Write</source>
        <translation>%1 réglages restaurés, vérifiés et mémorisés avec Write</translation>
    </message>
    <message>
        <source>%1 settings restored and verified; not stored (no Write)</source>
        <translation>%1 réglages restaurés et vérifiés; non mémorisés (pas de Write)</translation>
    </message>
    <message>
        <source>1 setting of %1 differs and was left as the ECU holds it.</source>
        <translation>1 réglage sur %1 diffère et a été laissé tel que le calculateur le contient.</translation>
    </message>
    <message>
        <source>%1 settings of %2 differ and were left as the ECU holds them.</source>
        <translation>%1 réglages sur %2 diffèrent et ont été laissés tels que le calculateur les contient.</translation>
    </message>
    <message>
        <source>the link was lost after %1 of %2 settings were sent; not stored</source>
        <translation>la liaison a été perdue après l&apos;envoi de %1 réglages sur %2; non mémorisé</translation>
    </message>
    <message>
        <source>the link was lost (%1) after %2 of %3 settings were sent; nothing more is sent.</source>
        <translation>la liaison a été perdue (%1) après l&apos;envoi de %2 réglages sur %3; rien de plus n&apos;est envoyé.</translation>
    </message>
    <message>
        <source>the link was lost (%1).</source>
        <translation>la liaison a été perdue (%1).</translation>
    </message>
    <message>
        <source>port %1 cannot be used: %2</source>
        <translation>le port %1 ne peut pas être utilisé&#xa0;: %2</translation>
    </message>
    <message>
        <source>the link was lost: %1</source>
        <translation>la liaison a été perdue&#xa0;: %1</translation>
    </message>
    <message>
        <source>stopped after %1 of %2 settings were sent; not stored</source>
        <translation>arrêté après l&apos;envoi de %1 réglages sur %2; non mémorisé</translation>
    </message>
    <message>
        <source>%1 after %2 of %3 settings were sent; Write was not sent.</source>
        <translation>%1 après l&apos;envoi de %2 réglages sur %3; Write n&apos;a pas été envoyé.</translation>
    </message>
    <message>
        <source>no answer from the ECU on port %1 within %2 s</source>
        <translation>aucune réponse du calculateur sur le port %1 en %2 s</translation>
    </message>
    <message>
        <source>not taken: %1</source>
        <translation>non pris : %1</translation>
    </message>
    <message>
        <source>still differs: %1</source>
        <translation>diffère encore : %1</translation>
    </message>
</context>
<context>
    <name>CalibrationTools</name>
    <message>
        <source>Orvane calibration (*.%1)</source>
        <translation>Étalonnage Orvane (*.%1)</translation>
    </message>
    <message>
        <source>Save calibration</source>
        <translation>Enregistrer l&apos;étalonnage</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Save calibration…</source>
        <translation>Enregistrer l&apos;étalonnage…</translation>
    </message>
    <message>
        <source>Save what the ECU reports to a calibration file</source>
        <translation>Enregistrer ce que le calculateur indique dans un fichier d&apos;étalonnage</translation>
    </message>
    <message>
        <source>Compare with file…</source>
        <translation>Comparer avec un fichier…</translation>
    </message>
    <message>
        <source>Restore from file…</source>
        <translation>Restaurer à partir d&apos;un fichier…</translation>
    </message>
    <message>
        <source>Give the ECU the values of a calibration file</source>
        <translation>Donner au calculateur les valeurs d&apos;un fichier d&apos;étalonnage</translation>
    </message>
    <message>
        <source>the link was lost (%1)</source>
        <translation>la liaison a été perdue (%1)</translation>
    </message>
    <message>
        <source>the link was lost</source>
        <translation>la liaison a été perdue</translation>
    </message>
    <message>
        <source>the ECU was switched</source>
        <translation>le calculateur a été changé</translation>
    </message>
    <message>
        <source>The restore from %1 is not finished: %2 of %3 settings were sent.</source>
        <translation>La restauration à partir de %1 n&apos;est pas terminée&#xa0;: %2 réglages sur %3 ont été envoyés.</translation>
    </message>
    <message>
        <source>Restoring %1: all %2 settings sent; waiting for the ECU to report them</source>
        <translation>Restauration de %1&#xa0;: les %2 réglages sont envoyés; en attente de leur confirmation par le calculateur</translation>
    </message>
    <message>
        <source>Restoring %1: %2 of %3 settings sent</source>
        <translation>Restauration de %1&#xa0;: %2 réglages sur %3 envoyés</translation>
    </message>
    <message>
        <source>Restore from file</source>
        <translation>Restaurer à partir d&apos;un fichier</translation>
    </message>
    <message>
        <source>The restore from %1 stopped at %2: %3 after %4 of %5 settings were sent.</source>
        <translation>La restauration à partir de %1 s&apos;est arrêtée à %2&#xa0;: %3 après l&apos;envoi de %4 réglages sur %5.</translation>
    </message>
    <message>
        <source>Nothing more is sent. Connect again and restore the file again to finish.</source>
        <translation>Rien de plus n&apos;est envoyé. Connectez-vous de nouveau et restaurez encore le fichier pour terminer.</translation>
    </message>
    <message>
        <source>Restored 1 setting from %1 at %2.</source>
        <translation>1 réglage restauré à partir de %1 à %2.</translation>
    </message>
    <message>
        <source>Restored %1 settings from %2 at %3.</source>
        <translation>%1 réglages restaurés à partir de %2 à %3.</translation>
    </message>
    <message>
        <source>The ECU holds values that are not stored, or edits still wait to be sent. The file will hold what the ECU reports now.</source>
        <translation>Le calculateur contient des valeurs non mémorisées, ou des modifications attendent encore d&apos;être envoyées. Le fichier contiendra ce que le calculateur indique maintenant.</translation>
    </message>
    <message>
        <source>Not stored:</source>
        <translation>Non mémorisé&#xa0;:</translation>
    </message>
    <message>
        <source>Save it?</source>
        <translation>L&apos;enregistrer?</translation>
    </message>
    <message>
        <source>%1 already exists.

Replace it?</source>
        <translation>%1 existe déjà.

Le remplacer?</translation>
    </message>
    <message>
        <source>The link was lost before the calibration could be saved. Nothing was saved.</source>
        <translation>La liaison a été perdue avant que l&apos;étalonnage puisse être enregistré. Rien n&apos;a été enregistré.</translation>
    </message>
    <message>
        <source>The calibration could not be saved to %1:
%2</source>
        <translation>L&apos;étalonnage n&apos;a pas pu être enregistré dans %1&#xa0;:
%2</translation>
    </message>
    <message>
        <source>Calibration saved to %1 at %2</source>
        <translation>Étalonnage enregistré dans %1 à %2</translation>
    </message>
    <message>
        <source> (the turbo table was not read)</source>
        <translation> (la table turbo n&apos;a pas été lue)</translation>
    </message>
    <message>
        <source>%1 cannot be used:
%2</source>
        <translation>%1 ne peut pas être utilisé&#xa0;:
%2</translation>
    </message>
    <message>
        <source>Compare with file</source>
        <translation>Comparer avec un fichier</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>%1 is not restored: %2

Nothing was sent.</source>
        <translation>%1 n&apos;est pas restauré&#xa0;: %2

Rien n&apos;a été envoyé.</translation>
    </message>
    <message>
        <source>the link was lost.</source>
        <translation>la liaison a été perdue.</translation>
    </message>
    <message>
        <source>it was saved from a %1 (model code %2); the ECU is a %3 (model code %4).</source>
        <translation>il a été enregistré à partir d&apos;un %1 (code de modèle %2); le calculateur est un %3 (code de modèle %4).</translation>
    </message>
    <message>
        <source>The ECU already holds the values of %1: nothing to restore.</source>
        <translation>Le calculateur contient déjà les valeurs de %1&#xa0;: rien à restaurer.</translation>
    </message>
    <message>
        <source>Nothing of %1 can be restored; these differ and are left as the ECU holds them:
%2</source>
        <translation>Rien de %1 ne peut être restauré; ces réglages diffèrent et sont laissés tels que le calculateur les contient&#xa0;:
%2</translation>
    </message>
    <message>
        <source>another unit answered: a %1 (model code %2).</source>
        <translation>un autre boîtier a répondu&#xa0;: un %1 (code de modèle %2).</translation>
    </message>
    <message>
        <source>The ECU meanwhile holds the values of %1: nothing to restore.</source>
        <translation>Le calculateur contient entre-temps les valeurs de %1&#xa0;: rien à restaurer.</translation>
    </message>
    <message>
        <source>The ECU&apos;s values changed while the summary was open.</source>
        <translation>Les valeurs du calculateur ont changé pendant que le résumé était ouvert.</translation>
    </message>
    <message>
        <source>Another unit answered while the summary was open (%1, lot %2).</source>
        <translation>Un autre boîtier a répondu pendant que le résumé était ouvert (%1, lot %2).</translation>
    </message>
    <message>
        <source>This is the restore as it stands now.</source>
        <translation>Voici la restauration telle qu&apos;elle se présente maintenant.</translation>
    </message>
    <message>
        <source>Restoring %1: 0 of %2 settings sent</source>
        <translation>Restauration de %1&#xa0;: 0 réglage sur %2 envoyé</translation>
    </message>
    <message>
        <source>Show a calibration file beside what the ECU reports, or, with no ECU connected, beside another calibration file</source>
        <translation>Afficher un fichier de calibration à côté de ce que rapporte le calculateur ou, sans calculateur branché, à côté d&apos;un autre fichier de calibration</translation>
    </message>
    <message>
        <source>Still different from %1:</source>
        <translation>Encore différent de %1 :</translation>
    </message>
    <message>
        <source>Still different: %1</source>
        <translation>Encore différent : %1</translation>
    </message>
    <message>
        <source>The ECU reports every value sent. They are not stored yet: press Write to store them.</source>
        <translation>Le calculateur rapporte chaque valeur envoyée. Elles ne sont pas encore enregistrées : appuyez sur Write pour les enregistrer.</translation>
    </message>
    <message>
        <source>The restore from %1 ended at %2: %3 of the values sent did not take; the ECU reports otherwise.</source>
        <translation>La restauration depuis %1 s’est terminée à %2 : %3 des valeurs envoyées n’ont pas été prises ; le calculateur rapporte autre chose.</translation>
    </message>
    <message>
        <source>Compare: the first file</source>
        <translation>Comparer : le premier fichier</translation>
    </message>
    <message>
        <source>Compare %1 with file</source>
        <translation>Comparer %1 avec un fichier</translation>
    </message>
</context>
<context>
    <name>ChartWindow</name>
    <message>
        <source>Span:</source>
        <translation>Durée&#xa0;:</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>En direct</translation>
    </message>
    <message>
        <source>Show the live values again</source>
        <translation>Afficher de nouveau les valeurs en direct</translation>
    </message>
    <message>
        <source>Open datalog…</source>
        <translation>Ouvrir un journal de données…</translation>
    </message>
    <message>
        <source>Whole log</source>
        <translation>Journal entier</translation>
    </message>
    <message>
        <source>Zoom out to the whole datalog</source>
        <translation>Dézoomer sur le journal de données entier</translation>
    </message>
    <message>
        <source>Reading the datalog</source>
        <translation>Lecture du journal de données</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Stop reading the datalog</source>
        <translation>Arrêter la lecture du journal de données</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>%1 ne peut pas être lu&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 holds no live values to chart.</source>
        <translation>%1 ne contient aucune valeur en direct à tracer.</translation>
    </message>
    <message>
        <source>%1: row %2 goes back in time (%3 s after %4 s); the rows of a datalog follow its clock.</source>
        <translation>%1&#xa0;: la ligne %2 recule dans le temps (%3 s après %4 s); les lignes d&apos;un journal de données suivent son horloge.</translation>
    </message>
    <message>
        <source>%1 ends cut short: its last %2 bytes were left out.</source>
        <translation>%1 se termine abruptement&#xa0;: ses %2 derniers octets ont été laissés de côté.</translation>
    </message>
    <message>
        <source>Opening %1 was canceled.</source>
        <translation>L&apos;ouverture de %1 a été annulée.</translation>
    </message>
    <message>
        <source>Charts</source>
        <translation>Graphiques</translation>
    </message>
    <message>
        <source>Open datalog</source>
        <translation>Ouvrir un journal de données</translation>
    </message>
    <message>
        <source>Datalogs (*.csv);;All files (*)</source>
        <translation>Journaux de données (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Cursor %1 (%2)</source>
        <translation>Curseur %1 (%2)</translation>
    </message>
    <message>
        <source>Charts — %1</source>
        <translation>Graphiques — %1</translation>
    </message>
    <message>
        <source>Charts — live values</source>
        <translation>Graphiques — valeurs en direct</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Hold the live view where it is; the values go on being kept</source>
        <translation>Figer la vue en direct ; les valeurs continuent d’être conservées</translation>
    </message>
    <message>
        <source>Run:</source>
        <translation>Série :</translation>
    </message>
    <message>
        <source>Each unit met starts a run of its own</source>
        <translation>Chaque calculateur rencontré commence sa propre série</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>no unit yet</source>
        <translation>aucun calculateur encore</translation>
    </message>
    <message>
        <source>model byte %1</source>
        <translation>octet de modèle %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1: %2, from %3</source>
        <translation>%1 : %2, depuis %3</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>et %n autre</numerusform>
            <numerusform>et %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>Charts — run %1</source>
        <translation>Graphiques — série %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>--port takes a port number from %1 to %2, not &quot;%3&quot;.</source>
        <translation>--port prend un numéro de port de %1 à %2, et non «&#xa0;%3&#xa0;».</translation>
    </message>
    <message>
        <source>Choose port N (1 to 8) in the port list.</source>
        <translation>Choisir le port N (1 à 8) dans la liste des ports.</translation>
    </message>
    <message>
        <source>Press Connect once the window is shown.</source>
        <translation>Appuyer sur Connect dès que la fenêtre est affichée.</translation>
    </message>
    <message>
        <source>Log the live values to FILE (CSV) from the first frame the window accepts.</source>
        <translation>Consigner les valeurs en direct dans FILE (CSV) à partir de la première trame que la fenêtre accepte.</translation>
    </message>
    <message>
        <source>--datalog takes a file name.</source>
        <translation>--datalog prend un nom de fichier.</translation>
    </message>
    <message>
        <source>Record every block received and every frame sent to FILE, with their times.</source>
        <translation>Enregistrer dans FILE chaque bloc reçu et chaque trame envoyée, avec leurs heures.</translation>
    </message>
    <message>
        <source>--capture takes a file name.</source>
        <translation>--capture prend un nom de fichier.</translation>
    </message>
    <message>
        <source>Replace the files of --datalog, --capture and --save when they exist; without it an existing file stops the program.</source>
        <translation>Remplacer les fichiers de --datalog, --capture et --save s&apos;ils existent; sans cette option, un fichier existant arrête le programme.</translation>
    </message>
    <message>
        <source>Without a window: connect, save the ECU&apos;s calibration as it reports it to FILE, and end.</source>
        <translation>Sans fenêtre&#xa0;: se connecter, enregistrer dans FILE l&apos;étalonnage du calculateur tel qu&apos;il l&apos;indique, puis terminer.</translation>
    </message>
    <message>
        <source>--save takes a file name.</source>
        <translation>--save prend un nom de fichier.</translation>
    </message>
    <message>
        <source>Without a window: connect, give the ECU the values of the calibration FILE as the window&apos;s restore does, check that it reports each of them, and end.</source>
        <translation>Sans fenêtre&#xa0;: se connecter, donner au calculateur les valeurs du fichier d&apos;étalonnage FILE comme le fait la restauration de la fenêtre, vérifier qu&apos;il indique chacune d&apos;elles, puis terminer.</translation>
    </message>
    <message>
        <source>--restore takes a file name.</source>
        <translation>--restore prend un nom de fichier.</translation>
    </message>
    <message>
        <source>With --restore: once every value is verified, send Write so that the ECU stores them.</source>
        <translation>Avec --restore&#xa0;: une fois chaque valeur vérifiée, envoyer Write pour que le calculateur les mémorise.</translation>
    </message>
    <message>
        <source>Record the work in the job of the vehicle with this plate, opened if none is open today.</source>
        <translation>Consigner le travail dans l&apos;intervention du véhicule portant cette plaque, ouverte si aucune n&apos;est ouverte aujourd&apos;hui.</translation>
    </message>
    <message>
        <source>--job takes the vehicle&apos;s plate.</source>
        <translation>--job prend la plaque du véhicule.</translation>
    </message>
    <message>
        <source>Keep the jobs in this store instead of the settings&apos; one: a SQLite file, or postgresql://user@host:port/database (the password from ~/.pgpass or PGPASSWORD).</source>
        <translation>Conserver les interventions dans ce registre plutôt que dans celui des paramètres&#xa0;: un fichier SQLite, ou postgresql://user@host:port/database (le mot de passe venant de ~/.pgpass ou de PGPASSWORD).</translation>
    </message>
    <message>
        <source>--jobs-db takes a file name or a postgresql:// address.</source>
        <translation>--jobs-db prend un nom de fichier ou une adresse postgresql://.</translation>
    </message>
    <message>
        <source>With --job, without a window: connect, identify the ECU, do what --save or --restore ask, and write the job&apos;s installation report (PDF) to FILE.</source>
        <translation>Avec --job, sans fenêtre&#xa0;: se connecter, identifier le calculateur, faire ce que demandent --save ou --restore, et écrire le rapport d&apos;installation de l&apos;intervention (PDF) dans FILE.</translation>
    </message>
    <message>
        <source>--report takes a file name.</source>
        <translation>--report prend un nom de fichier.</translation>
    </message>
    <message>
        <source>With --save, --restore or --report: print only the errors, not a line per step.</source>
        <translation>Avec --save, --restore ou --report&#xa0;: n&apos;afficher que les erreurs, et non une ligne par étape.</translation>
    </message>
    <message>
        <source>--%1: %2 is a folder, not a file.</source>
        <translation>--%1&#xa0;: %2 est un dossier, et non un fichier.</translation>
    </message>
    <message>
        <source>--%1: %2 already exists; give --overwrite to replace it.</source>
        <translation>--%1&#xa0;: %2 existe déjà; ajoutez --overwrite pour le remplacer.</translation>
    </message>
    <message>
        <source>--%1: %2 is not a regular file; it is written to one only.</source>
        <translation>--%1&#xa0;: %2 n&apos;est pas un fichier ordinaire; seul un fichier ordinaire est écrit.</translation>
    </message>
    <message>
        <source>Usage: %1 [options]
%2

Options:
</source>
        <translation>Utilisation&#xa0;: %1 [options]
%2

Options&#xa0;:
</translation>
    </message>
    <message>
        <source>
Exit status (with --save, --restore or --report):
</source>
        <translation>
État de sortie (avec --save, --restore ou --report)&#xa0;:
</translation>
    </message>
    <message>
        <source>done</source>
        <translation>terminé</translation>
    </message>
    <message>
        <source>the command line is wrong</source>
        <translation>la ligne de commande est incorrecte</translation>
    </message>
    <message>
        <source>the port cannot be opened, or the ECU does not answer within %1 s</source>
        <translation>le port ne peut pas être ouvert, ou le calculateur ne répond pas en %1 s</translation>
    </message>
    <message>
        <source>the file is refused (damaged, another format or version, another model), or cannot be written</source>
        <translation>le fichier est refusé (endommagé, autre format ou version, autre modèle), ou ne peut pas être écrit</translation>
    </message>
    <message>
        <source>verification failed: the ECU does not report every value, or some settings were left as it holds them</source>
        <translation>échec de la vérification&#xa0;: le calculateur n&apos;indique pas chaque valeur, ou certains réglages ont été laissés tels qu&apos;il les contient</translation>
    </message>
    <message>
        <source>the link was lost during the job</source>
        <translation>la liaison a été perdue pendant le travail</translation>
    </message>
    <message>
        <source>--save and --restore do not go together; run the program once for each.</source>
        <translation>--save et --restore ne vont pas ensemble; lancez le programme une fois pour chacun.</translation>
    </message>
    <message>
        <source>--write goes only with --restore.</source>
        <translation>--write va seulement avec --restore.</translation>
    </message>
    <message>
        <source>--quiet goes only with --save, --restore or --report.</source>
        <translation>--quiet va seulement avec --save, --restore ou --report.</translation>
    </message>
    <message>
        <source>--report needs --job PLATE: the report is the job&apos;s.</source>
        <translation>--report exige --job PLATE&#xa0;: le rapport est celui de l&apos;intervention.</translation>
    </message>
    <message>
        <source>--jobs-db goes only with --job.</source>
        <translation>--jobs-db va seulement avec --job.</translation>
    </message>
    <message>
        <source>%1 goes only with the window, not with %2.</source>
        <translation>%1 va seulement avec la fenêtre, et non avec %2.</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1&#xa0;: %2
Essayez «&#xa0;%1 --help&#xa0;» pour plus d&apos;information.
</translation>
    </message>
    <message>
        <source>--save and --report name the same file (%1); each needs its own.</source>
        <translation>--save et --report nomment le même fichier (%1); chacun a besoin du sien.</translation>
    </message>
    <message>
        <source>--datalog and --capture name the same file (%1); each needs its own.</source>
        <translation>--datalog et --capture nomment le même fichier (%1); chacun a besoin du sien.</translation>
    </message>
    <message>
        <source>Orvane, the calibration tool for the engine control unit of a gas-fuel conversion kit.</source>
        <translation>Orvane, l&apos;outil d&apos;étalonnage du calculateur d&apos;une trousse de conversion au gaz.</translation>
    </message>
    <message>
        <source>Show this help and end.</source>
        <translation>Afficher cette aide et terminer.</translation>
    </message>
    <message>
        <source>Show the version and end.</source>
        <translation>Afficher la version et terminer.</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;.</source>
        <translation>argument inattendu «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>--%1 is given more than once.</source>
        <translation>--%1 est donné plus d&apos;une fois.</translation>
    </message>
    <message>
        <source>Show FILE without connecting: a datalog (CSV) in the chart window, a calibration file (.orvcal) in a comparison with no ECU. Goes with no other option.</source>
        <translation>Afficher FICHIER sans se connecter : un journal (CSV) dans la fenêtre des graphiques, un fichier de calibration (.orvcal) dans une comparaison sans calculateur. Ne va avec aucune autre option.</translation>
    </message>
    <message>
        <source>--view takes a file name.</source>
        <translation>--view prend un nom de fichier.</translation>
    </message>
    <message>
        <source>--view goes with no other option: it shows a file without connecting.</source>
        <translation>--view ne va avec aucune autre option : il affiche un fichier sans se connecter.</translation>
    </message>
    <message>
        <source>--view: %1: %2.</source>
        <translation>--view : %1 : %2.</translation>
    </message>
    <message>
        <source>--view: %1 is a folder, not a file.</source>
        <translation>--view : %1 est un dossier, pas un fichier.</translation>
    </message>
</context>
<context>
    <name>CompareDialog</name>
    <message>
        <source>Compare with %1</source>
        <translation>Comparer avec %1</translation>
    </message>
    <message>
        <source>Compare %1 with %2</source>
        <translation>Comparer %1 avec %2</translation>
    </message>
    <message>
        <source>Units compared</source>
        <translation>Boîtiers comparés</translation>
    </message>
    <message>
        <source>Differences</source>
        <translation>Différences</translation>
    </message>
    <message>
        <source>%1: nothing to compare with.</source>
        <translation>%1&#xa0;: rien avec quoi comparer.</translation>
    </message>
    <message>
        <source>No ECU is connected: nothing to compare with.</source>
        <translation>Aucun calculateur n&apos;est connecté&#xa0;: rien avec quoi comparer.</translation>
    </message>
    <message>
        <source>%1 and %2 hold the same values.</source>
        <translation>%1 et %2 contiennent les mêmes valeurs.</translation>
    </message>
    <message>
        <source>The ECU holds the file&apos;s values.</source>
        <translation>Le calculateur contient les valeurs du fichier.</translation>
    </message>
    <message>
        <source>1 setting differs.</source>
        <translation>1 réglage diffère.</translation>
    </message>
    <message>
        <source>%1 settings differ.</source>
        <translation>%1 réglages diffèrent.</translation>
    </message>
</context>
<context>
    <name>CompareTable</name>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>%1, lot %2</source>
        <translation>%1, lot %2</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Réglage</translation>
    </message>
    <message>
        <source>ECU</source>
        <translation>Calculateur</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Comparison</source>
        <translation>Comparaison</translation>
    </message>
    <message>
        <source>%1 (differs)</source>
        <translation>%1 (diffère)</translation>
    </message>
    <message>
        <source>ECU: %1</source>
        <translation>Calculateur&#xa0;: %1</translation>
    </message>
    <message>
        <source>ECU: not connected</source>
        <translation>Calculateur&#xa0;: non connecté</translation>
    </message>
    <message>
        <source>File: %1 (%2)</source>
        <translation>Fichier&#xa0;: %1 (%2)</translation>
    </message>
    <message>
        <source>The file was saved from another model.</source>
        <translation>Le fichier a été enregistré à partir d&apos;un autre modèle.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>%1 and %2 are of different models.</source>
        <translation>%1 et %2 sont de modèles différents.</translation>
    </message>
</context>
<context>
    <name>ConnectionDialog</name>
    <message>
        <source>Check connection</source>
        <translation>Vérifier la connexion</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port&#xa0;:</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>&amp;Check</source>
        <translation>&amp;Vérifier</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Vérifier</translation>
    </message>
    <message>
        <source>Checks the port, the device, your access to it and whether the ECU answers.</source>
        <translation>Vérifie le port, le périphérique, votre accès à celui-ci et si le calculateur répond.</translation>
    </message>
    <message>
        <source>Choose the port and press Check.</source>
        <translation>Choisissez le port et appuyez sur Vérifier.</translation>
    </message>
    <message>
        <source>Check status</source>
        <translation>État de la vérification</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Constats</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Found</source>
        <translation>Constat</translation>
    </message>
    <message>
        <source>What to do</source>
        <translation>Que faire</translation>
    </message>
    <message>
        <source>Copy &amp;report</source>
        <translation>Copier le &amp;rapport</translation>
    </message>
    <message>
        <source>Copy report</source>
        <translation>Copier le rapport</translation>
    </message>
    <message>
        <source>Puts the findings as plain text on the clipboard, to send to whoever helps.</source>
        <translation>Place les constats en texte brut dans le presse-papiers, pour les envoyer à la personne qui vous aide.</translation>
    </message>
    <message>
        <source>Checking port %1; the ECU is given %2 s to answer…</source>
        <translation>Vérification du port %1; le calculateur a %2 s pour répondre…</translation>
    </message>
    <message>
        <source>Port %1: nothing stands in the way.</source>
        <translation>Port %1&#xa0;: rien ne fait obstacle.</translation>
    </message>
    <message>
        <source>Port %1: %2 problem(s), %3 warning(s).</source>
        <translation>Port %1&#xa0;: %2 problème(s), %3 avertissement(s).</translation>
    </message>
    <message>
        <source>Orvane connection check</source>
        <translation>Vérification de la connexion Orvane</translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation>Date&#xa0;: %1</translation>
    </message>
    <message>
        <source>Program version: %1</source>
        <translation>Version du programme&#xa0;: %1</translation>
    </message>
    <message>
        <source>Port: %1</source>
        <translation>Port&#xa0;: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Périphérique&#xa0;: %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problème</translation>
    </message>
    <message>
        <source>Give the port its adapter with Port → Assign adapters…</source>
        <translation>Donnez son adaptateur au port avec Port → Attribuer les adaptateurs…</translation>
    </message>
    <message>
        <source>The port&apos;s link %1 leads to %2.</source>
        <translation>Le lien du port %1 mène à %2.</translation>
    </message>
    <message>
        <source>The port has no link of its own and means %1.</source>
        <translation>Le port n&apos;a pas de lien propre et désigne %1.</translation>
    </message>
    <message>
        <source>The port&apos;s link %1 leads to %2, which does not exist.</source>
        <translation>Le lien du port %1 mène à %2, qui n&apos;existe pas.</translation>
    </message>
    <message>
        <source>Plug the adapter in, or give the port another adapter with Port → Assign adapters…</source>
        <translation>Branchez l&apos;adaptateur, ou donnez un autre adaptateur au port avec Port → Attribuer les adaptateurs…</translation>
    </message>
    <message>
        <source>The port means %1, which does not exist.</source>
        <translation>Le port désigne %1, qui n&apos;existe pas.</translation>
    </message>
    <message>
        <source>Plug the adapter in (if it appears and vanishes at once, see brltty), or give the port its adapter with Port → Assign adapters…</source>
        <translation>Branchez l&apos;adaptateur (s&apos;il apparaît et disparaît aussitôt, voyez brltty), ou donnez son adaptateur au port avec Port → Attribuer les adaptateurs…</translation>
    </message>
    <message>
        <source>a file</source>
        <translation>un fichier</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>un dossier</translation>
    </message>
    <message>
        <source>no device</source>
        <translation>aucun périphérique</translation>
    </message>
    <message>
        <source>%1 is %2, not a serial device.</source>
        <translation>%1 est %2, et non un périphérique série.</translation>
    </message>
    <message>
        <source>%1 is a device, but not a serial port.</source>
        <translation>%1 est un périphérique, mais pas un port série.</translation>
    </message>
    <message>
        <source>%1 does not open: %2.</source>
        <translation>%1 ne s&apos;ouvre pas&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Unplug the adapter, plug it in again (another USB socket if it stays), then check again.</source>
        <translation>Débranchez l&apos;adaptateur, rebranchez-le (dans une autre prise USB si le problème persiste), puis vérifiez de nouveau.</translation>
    </message>
    <message>
        <source>%1 is a serial device.</source>
        <translation>%1 est un périphérique série.</translation>
    </message>
    <message>
        <source>Your account may read and write %1.</source>
        <translation>Votre compte peut lire et écrire %1.</translation>
    </message>
    <message>
        <source>Your account may not use %1: it belongs to the group &apos;%2&apos;, which your account has not joined.</source>
        <translation>Votre compte ne peut pas utiliser %1&#xa0;: il appartient au groupe «&#xa0;%2&#xa0;», dont votre compte n&apos;est pas membre.</translation>
    </message>
    <message>
        <source>Run sudo usermod -aG %1 $USER, then log out and in again.</source>
        <translation>Exécutez sudo usermod -aG %1 $USER, puis fermez la session et ouvrez-la de nouveau.</translation>
    </message>
    <message>
        <source>Your account has joined the group &apos;%2&apos; of %1, but this session started before it did.</source>
        <translation>Votre compte est membre du groupe «&#xa0;%2&#xa0;» de %1, mais cette session a commencé avant son ajout.</translation>
    </message>
    <message>
        <source>Log out and in again (or restart the computer), then check again.</source>
        <translation>Fermez la session et ouvrez-la de nouveau (ou redémarrez l&apos;ordinateur), puis vérifiez de nouveau.</translation>
    </message>
    <message>
        <source>%1 (%2, group &apos;%3&apos;) may not be read and written by your account.</source>
        <translation>%1 (%2, groupe «&#xa0;%3&#xa0;») ne peut pas être lu et écrit par votre compte.</translation>
    </message>
    <message>
        <source>Serial devices are crw-rw---- in the group dialout: ask whoever runs this computer to check its udev rules.</source>
        <translation>Les périphériques série sont crw-rw---- dans le groupe dialout&#xa0;: demandez à la personne qui gère cet ordinateur de vérifier ses règles udev.</translation>
    </message>
    <message>
        <source>%1 is open in %2 (process %3).</source>
        <translation>%1 est ouvert dans %2 (processus %3).</translation>
    </message>
    <message>
        <source>Close %1 (or end it: kill %2), then check again.</source>
        <translation>Fermez %1 (ou terminez-le&#xa0;: kill %2), puis vérifiez de nouveau.</translation>
    </message>
    <message>
        <source>This program itself has %1 open (process %2).</source>
        <translation>Ce programme lui-même a ouvert %1 (processus %2).</translation>
    </message>
    <message>
        <source>Press Disconnect in the main window, then check again.</source>
        <translation>Appuyez sur Déconnecter dans la fenêtre principale, puis vérifiez de nouveau.</translation>
    </message>
    <message>
        <source>%1 is in use by a program your account cannot see (often ModemManager probing a new adapter).</source>
        <translation>%1 est utilisé par un programme que votre compte ne peut pas voir (souvent ModemManager qui sonde un nouvel adaptateur).</translation>
    </message>
    <message>
        <source>Wait a few seconds and check again; if it stays, close the other program or keep ModemManager off the adapter.</source>
        <translation>Attendez quelques secondes et vérifiez de nouveau; si le problème persiste, fermez l&apos;autre programme ou tenez ModemManager à l&apos;écart de l&apos;adaptateur.</translation>
    </message>
    <message>
        <source>No other program has %1 open.</source>
        <translation>Aucun autre programme n&apos;a ouvert %1.</translation>
    </message>
    <message>
        <source>ModemManager is installed (%1): it opens new serial adapters and sends them modem commands.</source>
        <translation>ModemManager est installé (%1)&#xa0;: il ouvre les nouveaux adaptateurs série et leur envoie des commandes de modem.</translation>
    </message>
    <message>
        <source>Keep it off the adapter with a udev rule setting ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot; for the adapter&apos;s USB ids (lsusb shows them), or, without a modem, run sudo systemctl disable --now ModemManager.</source>
        <translation>Tenez-le à l&apos;écart de l&apos;adaptateur avec une règle udev qui pose ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot; pour les identifiants USB de l&apos;adaptateur (lsusb les affiche), ou, sans modem, exécutez sudo systemctl disable --now ModemManager.</translation>
    </message>
    <message>
        <source>brltty is installed (%1): it takes CH340 and some CP210x adapters for braille displays, and their device vanishes.</source>
        <translation>brltty est installé (%1)&#xa0;: il prend les adaptateurs CH340 et certains CP210x pour des afficheurs braille, et leur périphérique disparaît.</translation>
    </message>
    <message>
        <source>Without a braille display run sudo apt remove brltty; otherwise run sudo systemctl mask brltty-udev.service and plug the adapter in again.</source>
        <translation>Sans afficheur braille, exécutez sudo apt remove brltty; sinon, exécutez sudo systemctl mask brltty-udev.service et rebranchez l&apos;adaptateur.</translation>
    </message>
    <message>
        <source>Neither ModemManager nor brltty is installed.</source>
        <translation>Ni ModemManager ni brltty n&apos;est installé.</translation>
    </message>
    <message>
        <source>The port uses the adapter&apos;s stable name %1.</source>
        <translation>Le port utilise le nom stable de l&apos;adaptateur, %1.</translation>
    </message>
    <message>
        <source>%1 has the stable name %2, which the port does not use: the ttyUSB numbers change with the order the adapters are plugged in.</source>
        <translation>%1 a le nom stable %2, que le port n&apos;utilise pas&#xa0;: les numéros ttyUSB changent selon l&apos;ordre de branchement des adaptateurs.</translation>
    </message>
    <message>
        <source>Give the port this adapter with Port → Assign adapters…: the port then follows it.</source>
        <translation>Donnez cet adaptateur au port avec Port → Attribuer les adaptateurs…&#xa0;: le port le suivra ensuite.</translation>
    </message>
    <message>
        <source>The ECU answers: %1, %2.</source>
        <translation>Le calculateur répond&#xa0;: %1, %2.</translation>
    </message>
    <message>
        <source>Something answers, but its frames are not an ECU&apos;s (model byte %1).</source>
        <translation>Quelque chose répond, mais ses trames ne sont pas celles d&apos;un calculateur (octet de modèle %1).</translation>
    </message>
    <message>
        <source>Check that the cable goes to the ECU and not to another device.</source>
        <translation>Vérifiez que le câble va au calculateur et non à un autre appareil.</translation>
    </message>
    <message>
        <source>Bytes come from the line, but no ECU frame.</source>
        <translation>Des octets arrivent de la ligne, mais aucune trame de calculateur.</translation>
    </message>
    <message>
        <source>Check that the cable goes to the ECU: another device, or a line at another speed, sends such bytes.</source>
        <translation>Vérifiez que le câble va au calculateur&#xa0;: un autre appareil, ou une ligne à une autre vitesse, envoie de tels octets.</translation>
    </message>
    <message>
        <source>The ECU does not answer within %1 s.</source>
        <translation>Le calculateur ne répond pas en %1 s.</translation>
    </message>
    <message>
        <source>Check that the ECU is powered (ignition on) and the cable is plugged in at both ends.</source>
        <translation>Vérifiez que le calculateur est alimenté (contact mis) et que le câble est branché aux deux bouts.</translation>
    </message>
    <message>
        <source>The port does not open to ask the ECU: %1</source>
        <translation>Le port ne s&apos;ouvre pas pour interroger le calculateur&#xa0;: %1</translation>
    </message>
    <message>
        <source>Solve what this names, then check again.</source>
        <translation>Réglez ce qui est indiqué, puis vérifiez de nouveau.</translation>
    </message>
    <message>
        <source>The ECU was not asked: the problems above stand in the way.</source>
        <translation>Le calculateur n&apos;a pas été interrogé&#xa0;: les problèmes ci-dessus font obstacle.</translation>
    </message>
    <message>
        <source>Solve the problems above, then check again.</source>
        <translation>Réglez les problèmes ci-dessus, puis vérifiez de nouveau.</translation>
    </message>
</context>
<context>
    <name>Datalog</name>
    <message>
        <source>The reading was canceled.</source>
        <translation>La lecture a été annulée.</translation>
    </message>
    <message>
        <source>Line %1: a double quote inside a field that does not start with one.</source>
        <translation>Ligne %1&#xa0;: un guillemet double dans un champ qui ne commence pas par un guillemet.</translation>
    </message>
    <message>
        <source>Line %1: a quoted field is not closed.</source>
        <translation>Ligne %1&#xa0;: un champ entre guillemets n&apos;est pas fermé.</translation>
    </message>
    <message>
        <source>Line %1: a quoted field goes on after its closing quote.</source>
        <translation>Ligne %1&#xa0;: un champ entre guillemets continue après son guillemet fermant.</translation>
    </message>
    <message>
        <source>The file is empty: a datalog starts with its header row.</source>
        <translation>Le fichier est vide&#xa0;: un journal de données commence par sa ligne d&apos;en-tête.</translation>
    </message>
    <message>
        <source>Line %1 is no datalog header: it needs the columns &quot;%2&quot;, &quot;%3&quot; and &quot;%4&quot;.</source>
        <translation>La ligne %1 n&apos;est pas un en-tête de journal de données&#xa0;: il lui faut les colonnes «&#xa0;%2&#xa0;», «&#xa0;%3&#xa0;» et «&#xa0;%4&#xa0;».</translation>
    </message>
    <message>
        <source>Line %1 has %2 fields; the header has %3.</source>
        <translation>La ligne %1 a %2 champs; l&apos;en-tête en a %3.</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; is no number of seconds.</source>
        <translation>Ligne %1&#xa0;: «&#xa0;%2&#xa0;» n&apos;est pas un nombre de secondes.</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; in the column &quot;%3&quot; is no number.</source>
        <translation>Ligne %1&#xa0;: «&#xa0;%2&#xa0;» dans la colonne «&#xa0;%3&#xa0;» n&apos;est pas un nombre.</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>un dossier</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>un tube nommé</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>un périphérique</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>un socket</translation>
    </message>
    <message>
        <source>no regular file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>%1 is %2, not a datalog file.</source>
        <translation>%1 est %2, et non un fichier de journal de données.</translation>
    </message>
    <message>
        <source>%1 is %2 MB large; a datalog of more than %3 MB is not opened.</source>
        <translation>%1 fait %2 Mo; un journal de données de plus de %3 Mo n&apos;est pas ouvert.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>%1 ne peut pas être lu&#xa0;: %2.</translation>
    </message>
    <message>
        <source>The end of an earlier datalog is lost: %1</source>
        <translation>La fin d&apos;un journal de données précédent est perdue&#xa0;: %1</translation>
    </message>
    <message>
        <source>The datalog stopped: %1</source>
        <translation>Le journal de données s&apos;est arrêté&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>FileView</name>
    <message>
        <source>%1 cannot be shown:
%2</source>
        <translation>%1 ne peut pas être affiché :
%2</translation>
    </message>
    <message>
        <source>Orvane</source>
        <translation>Orvane</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>%1, version %2</source>
        <translation>%1, version %2</translation>
    </message>
    <message>
        <source>Orvane %1
The calibration tool for the engine control unit of a gas-fuel conversion kit.

Qt: %2 (built with %3)
Control library: %4
Configuration folder: %5
Settings file: %6

Licence: GNU General Public License, version 3 or (at your option) any later version. Orvane comes with absolutely no warranty.</source>
        <translation>Orvane %1
L&apos;outil d&apos;étalonnage du calculateur d&apos;une trousse de conversion au gaz.

Qt&#xa0;: %2 (compilé avec %3)
Bibliothèque de contrôles&#xa0;: %4
Dossier de configuration&#xa0;: %5
Fichier de paramètres&#xa0;: %6

Licence&#xa0;: GNU General Public License, version 3 ou (à votre choix) toute version ultérieure. Orvane est fourni sans aucune garantie.</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Orvane user guide</source>
        <translation>Guide de l&apos;utilisateur d&apos;Orvane</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Rechercher&#xa0;:</translation>
    </message>
    <message>
        <source>Enter: next, Shift+Enter: previous</source>
        <translation>Entrée&#xa0;: suivant, Maj+Entrée&#xa0;: précédent</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>&amp;Précédent</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Table des matières</translation>
    </message>
    <message>
        <source>The user guide is not installed: %1 was not found.</source>
        <translation>Le guide de l&apos;utilisateur n&apos;est pas installé&#xa0;: %1 est introuvable.</translation>
    </message>
    <message>
        <source>The user guide cannot be read: %1 is not a file.</source>
        <translation>Le guide de l&apos;utilisateur ne peut pas être lu&#xa0;: %1 n&apos;est pas un fichier.</translation>
    </message>
    <message>
        <source>The user guide cannot be read: %1: %2.</source>
        <translation>Le guide de l&apos;utilisateur ne peut pas être lu&#xa0;: %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>The user guide cannot be read: %1 is larger than %2 MB.</source>
        <translation>Le guide de l&apos;utilisateur ne peut pas être lu&#xa0;: %1 dépasse %2 Mo.</translation>
    </message>
    <message>
        <source>The user guide cannot be read: %1 is not UTF-8 text.</source>
        <translation>Le guide de l&apos;utilisateur ne peut pas être lu&#xa0;: %1 n&apos;est pas du texte UTF-8.</translation>
    </message>
    <message>
        <source>Continued from the end</source>
        <translation>Reprise à partir de la fin</translation>
    </message>
    <message>
        <source>Continued from the top</source>
        <translation>Reprise à partir du début</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Introuvable</translation>
    </message>
    <message>
        <source>The guide has no chapter &quot;%1&quot;.</source>
        <translation>Le guide n&apos;a pas de chapitre «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>The link could not be opened: %1</source>
        <translation>Le lien n&apos;a pas pu être ouvert&#xa0;: %1</translation>
    </message>
    <message>
        <source>The link could not be opened.</source>
        <translation>Le lien n&apos;a pas pu être ouvert.</translation>
    </message>
    <message>
        <source>This link is not opened from the guide: %1</source>
        <translation>Ce lien ne s&apos;ouvre pas à partir du guide&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>InstallationReport</name>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 de %2</translation>
    </message>
    <message>
        <source>Installation report · %1 · made %2</source>
        <translation>Rapport d&apos;installation · %1 · produit %2</translation>
    </message>
    <message>
        <source>Installation report</source>
        <translation>Rapport d&apos;installation</translation>
    </message>
    <message>
        <source>Made %1</source>
        <translation>Produit %1</translation>
    </message>
    <message>
        <source>%1 km</source>
        <translation>%1 km</translation>
    </message>
    <message>
        <source>Plate</source>
        <translation>Plaque</translation>
    </message>
    <message>
        <source>VIN</source>
        <translation>NIV</translation>
    </message>
    <message>
        <source>Make and model</source>
        <translation>Marque et modèle</translation>
    </message>
    <message>
        <source>Odometer</source>
        <translation>Odomètre</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Téléphone</translation>
    </message>
    <message>
        <source>Kit serial</source>
        <translation>N° de série de la trousse</translation>
    </message>
    <message>
        <source>Technician</source>
        <translation>Technicien</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Boîtier</translation>
    </message>
    <message>
        <source>Lot date</source>
        <translation>Date de lot</translation>
    </message>
    <message>
        <source>Opened</source>
        <translation>Ouverte</translation>
    </message>
    <message>
        <source>Job</source>
        <translation>Intervention</translation>
    </message>
    <message>
        <source>Vehicle and job</source>
        <translation>Véhicule et intervention</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>As found</source>
        <translation>Tel que trouvé</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Réglage</translation>
    </message>
    <message>
        <source>As left</source>
        <translation>Tel que laissé</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Étalonnage</translation>
    </message>
    <message>
        <source>No calibration was read from a unit in this job.</source>
        <translation>Aucun étalonnage n&apos;a été lu d&apos;un boîtier pendant cette intervention.</translation>
    </message>
    <message>
        <source>No Write in this job: the calibration is shown as found.</source>
        <translation>Aucun Write pendant cette intervention&#xa0;: l&apos;étalonnage est présenté tel que trouvé.</translation>
    </message>
    <message>
        <source>No calibration of this unit was recorded as found; the values as left are shown.</source>
        <translation>Aucun étalonnage de ce boîtier n&apos;a été consigné tel que trouvé; les valeurs telles que laissées sont présentées.</translation>
    </message>
    <message>
        <source>As left after the last Write, beside the values as found: no setting changed.</source>
        <translation>Tel que laissé après le dernier Write, à côté des valeurs telles que trouvées&#xa0;: aucun réglage n&apos;a changé.</translation>
    </message>
    <message>
        <source>As left after the last Write, beside the values as found. Settings changed: %1, marked %2 and in bold.</source>
        <translation>Tel que laissé après le dernier Write, à côté des valeurs telles que trouvées. Réglages modifiés&#xa0;: %1, marqués %2 et en gras.</translation>
    </message>
    <message>
        <source>Turbo/RPM table</source>
        <translation>Table turbo/régime</translation>
    </message>
    <message>
        <source>%1 and bold: the value as left differs from the value as found; %2: the side holds no such value.</source>
        <translation>%1 et gras&#xa0;: la valeur telle que laissée diffère de la valeur telle que trouvée; %2&#xa0;: ce côté ne contient pas cette valeur.</translation>
    </message>
    <message>
        <source>Checks</source>
        <translation>Vérifications</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Calibration check</source>
        <translation>Contrôle de l&apos;étalonnage</translation>
    </message>
    <message>
        <source>SHA-256 of the calibration as left:</source>
        <translation>SHA-256 de l&apos;étalonnage tel que laissé&#xa0;:</translation>
    </message>
    <message>
        <source>SHA-256 of the calibration as found (no Write in this job):</source>
        <translation>SHA-256 de l&apos;étalonnage tel que trouvé (aucun Write pendant cette intervention)&#xa0;:</translation>
    </message>
    <message>
        <source>No QR code: %1</source>
        <translation>Aucun code QR&#xa0;: %1</translation>
    </message>
    <message>
        <source>The QR code holds this digest with the unit&apos;s model byte and lot date. A calibration read from the unit later gives the same digest only if every setting is unchanged.</source>
        <translation>Le code QR contient cette empreinte avec l&apos;octet de modèle et la date de lot du boîtier. Un étalonnage lu plus tard sur le boîtier ne donne la même empreinte que si aucun réglage n&apos;a changé.</translation>
    </message>
    <message>
        <source>Gas leak test at every joint and union (leak detector or spray), engine running and stopped</source>
        <translation>Essai d&apos;étanchéité au gaz à chaque joint et raccord (détecteur de fuites ou vaporisateur), moteur en marche et arrêté</translation>
    </message>
    <message>
        <source>Reducer/vaporiser: coolant hoses tight, coolant topped up and bled, reducer warm at idle</source>
        <translation>Détendeur-vaporisateur&#xa0;: boyaux de liquide de refroidissement serrés, liquide complété et purgé, détendeur chaud au ralenti</translation>
    </message>
    <message>
        <source>Switch-over to gas at the set coolant temperature and engine speed</source>
        <translation>Passage au gaz à la température de liquide de refroidissement et au régime réglés</translation>
    </message>
    <message>
        <source>Injector calibration: gas and petrol trims agree at idle and under load, no fault codes</source>
        <translation>Calibrage des injecteurs&#xa0;: corrections gaz et essence concordantes au ralenti et en charge, aucun code d&apos;anomalie</translation>
    </message>
    <message>
        <source>Gas filters (liquid and vapour phase) fitted or replaced, flow direction right</source>
        <translation>Filtres à gaz (phase liquide et phase vapeur) posés ou remplacés, sens d&apos;écoulement respecté</translation>
    </message>
    <message>
        <source>Tank: fixed as the rules require, tank valve and multivalve tight and working, vent hose fitted</source>
        <translation>Réservoir&#xa0;: fixé selon les règles, robinet du réservoir et multivanne étanches et fonctionnels, boyau d&apos;évent posé</translation>
    </message>
    <message>
        <source>Wiring: connections insulated and secured, fuse fitted, away from heat and moving parts</source>
        <translation>Câblage&#xa0;: connexions isolées et fixées, fusible posé, à l&apos;écart de la chaleur et des pièces mobiles</translation>
    </message>
    <message>
        <source>Switch and level gauge working, gas level shown</source>
        <translation>Commutateur et jauge de niveau fonctionnels, niveau de gaz affiché</translation>
    </message>
    <message>
        <source>Filling valve and pipes fixed, protected and leak-free</source>
        <translation>Soupape de remplissage et conduites fixées, protégées et sans fuite</translation>
    </message>
    <message>
        <source>Test drive on gas: switch-over, idle and full load without hesitation</source>
        <translation>Essai routier au gaz&#xa0;: passage au gaz, ralenti et pleine charge sans hésitation</translation>
    </message>
    <message>
        <source>The logo %1 does not exist.</source>
        <translation>Le logo %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The logo %1 is not a regular file.</source>
        <translation>Le logo %1 n&apos;est pas un fichier ordinaire.</translation>
    </message>
    <message>
        <source>The logo %1 is too large (more than %2 MB).</source>
        <translation>Le logo %1 est trop gros (plus de %2 Mo).</translation>
    </message>
    <message>
        <source>The logo %1 has too many pixels (%2 × %3).</source>
        <translation>Le logo %1 a trop de pixels (%2 × %3).</translation>
    </message>
    <message>
        <source>The logo %1 cannot be read: %2.</source>
        <translation>Le logo %1 ne peut pas être lu&#xa0;: %2.</translation>
    </message>
    <message>
        <source>The report %1 could not be written: %2</source>
        <translation>Le rapport %1 n&apos;a pas pu être écrit&#xa0;: %2</translation>
    </message>
    <message>
        <source>Installation report %1</source>
        <translation>Rapport d&apos;installation %1</translation>
    </message>
    <message>
        <source>the PDF could not be started.</source>
        <translation>le PDF n&apos;a pas pu être commencé.</translation>
    </message>
    <message>
        <source>the PDF could not be finished.</source>
        <translation>le PDF n&apos;a pas pu être terminé.</translation>
    </message>
</context>
<context>
    <name>JobBrowser</name>
    <message>
        <source>Open job</source>
        <translation>Ouvrir une intervention</translation>
    </message>
    <message>
        <source>Plate, VIN or customer</source>
        <translation>Plaque, NIV ou client</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Rechercher</translation>
    </message>
    <message>
        <source>&amp;Any day</source>
        <translation>&amp;N&apos;importe quel jour</translation>
    </message>
    <message>
        <source>&amp;Day</source>
        <translation>&amp;Jour</translation>
    </message>
    <message>
        <source>Opened</source>
        <translation>Ouverte</translation>
    </message>
    <message>
        <source>Plate</source>
        <translation>Plaque</translation>
    </message>
    <message>
        <source>Make and model</source>
        <translation>Marque et modèle</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Boîtier</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>&amp;Jobs</source>
        <translation>&amp;Interventions</translation>
    </message>
    <message>
        <source>Search result</source>
        <translation>Résultat de la recherche</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Closed %1</source>
        <translation>Fermée %1</translation>
    </message>
    <message>
        <source>The jobs could not be listed: %1</source>
        <translation>Les interventions n&apos;ont pas pu être listées&#xa0;: %1</translation>
    </message>
    <message>
        <source>No jobs match.</source>
        <translation>Aucune intervention ne correspond.</translation>
    </message>
    <message>
        <source>Only the newest %1 jobs are listed; narrow the search.</source>
        <translation>Seules les %1 interventions les plus récentes sont listées; précisez la recherche.</translation>
    </message>
</context>
<context>
    <name>JobPanel</name>
    <message>
        <source>As found</source>
        <translation>Tel que trouvé</translation>
    </message>
    <message>
        <source>As left</source>
        <translation>Tel que laissé</translation>
    </message>
    <message>
        <source>Calibration saved</source>
        <translation>Étalonnage enregistré</translation>
    </message>
    <message>
        <source>Calibration restored</source>
        <translation>Étalonnage restauré</translation>
    </message>
    <message>
        <source>Datalog started</source>
        <translation>Journal de données démarré</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>unknown failure</source>
        <translation>échec inconnu</translation>
    </message>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>1 setting</source>
        <translation>1 réglage</translation>
    </message>
    <message>
        <source>%1 settings</source>
        <translation>%1 réglages</translation>
    </message>
    <message>
        <source>%1, table not read</source>
        <translation>%1, table non lue</translation>
    </message>
    <message>
        <source>Plate</source>
        <translation>Plaque</translation>
    </message>
    <message>
        <source>VIN</source>
        <translation>NIV</translation>
    </message>
    <message>
        <source>Make and model</source>
        <translation>Marque et modèle</translation>
    </message>
    <message>
        <source>Odometer</source>
        <translation>Odomètre</translation>
    </message>
    <message>
        <source>Customer name</source>
        <translation>Nom du client</translation>
    </message>
    <message>
        <source>Customer phone</source>
        <translation>Téléphone du client</translation>
    </message>
    <message>
        <source>Kit serial</source>
        <translation>N° de série de la trousse</translation>
    </message>
    <message>
        <source>Technician</source>
        <translation>Technicien</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Opened</source>
        <translation>Ouverte</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Fermée</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Boîtier</translation>
    </message>
    <message>
        <source>Lot date</source>
        <translation>Date de lot</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Unit model</source>
        <translation>Modèle du boîtier</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>&amp;Restore points</source>
        <translation>Points de &amp;restauration</translation>
    </message>
    <message>
        <source>Res&amp;tore…</source>
        <translation>Res&amp;taurer…</translation>
    </message>
    <message>
        <source>Sends the chosen restore point to the connected unit.</source>
        <translation>Envoie le point de restauration choisi au boîtier connecté.</translation>
    </message>
    <message>
        <source>Compare with &amp;unit</source>
        <translation>Comparer avec le &amp;boîtier</translation>
    </message>
    <message>
        <source>Com&amp;pare</source>
        <translation>Com&amp;parer</translation>
    </message>
    <message>
        <source>Compares the two chosen restore points.</source>
        <translation>Compare les deux points de restauration choisis.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>What happened</source>
        <translation>Ce qui s&apos;est passé</translation>
    </message>
    <message>
        <source>&amp;Files</source>
        <translation>&amp;Fichiers</translation>
    </message>
    <message>
        <source>&amp;Edit vehicle…</source>
        <translation>&amp;Modifier le véhicule…</translation>
    </message>
    <message>
        <source>C&amp;lose job</source>
        <translation>&amp;Fermer l&apos;intervention</translation>
    </message>
    <message>
        <source>Job %1</source>
        <translation>Intervention %1</translation>
    </message>
    <message>
        <source>%1 km</source>
        <translation>%1 km</translation>
    </message>
    <message>
        <source>open</source>
        <translation>ouverte</translation>
    </message>
</context>
<context>
    <name>JobRecorder</name>
    <message>
        <source>The job %1 is no longer recorded in the job store: %2</source>
        <translation>L&apos;intervention %1 n&apos;est plus consignée dans le registre des interventions&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>JobStore</name>
    <message>
        <source>unknown error</source>
        <translation>erreur inconnue</translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 holds a password; leave it out and put the password in ~/.pgpass or the PGPASSWORD environment variable.</source>
        <translation>L&apos;adresse du registre des interventions %1 contient un mot de passe; retirez-le et placez le mot de passe dans ~/.pgpass ou dans la variable d&apos;environnement PGPASSWORD.</translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 is not a valid PostgreSQL address: %2.</source>
        <translation>L&apos;adresse du registre des interventions %1 n&apos;est pas une adresse PostgreSQL valide&#xa0;: %2.</translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 names no database: write it as postgresql://user@host:port/database.</source>
        <translation>L&apos;adresse du registre des interventions %1 ne nomme aucune base de données&#xa0;: écrivez-la sous la forme postgresql://user@host:port/database.</translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 asks for sslmode &quot;%2&quot;; it must be one of %3.</source>
        <translation>L&apos;adresse du registre des interventions %1 demande sslmode «&#xa0;%2&#xa0;»; il doit être l&apos;un de %3.</translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 has an option Orvane does not know: &quot;%2&quot; (it knows host and sslmode).</source>
        <translation>L&apos;adresse du registre des interventions %1 a une option qu&apos;Orvane ne connaît pas&#xa0;: «&#xa0;%2&#xa0;» (il connaît host et sslmode).</translation>
    </message>
    <message>
        <source>The job store&apos;s address &quot;%1&quot; names no file.</source>
        <translation>L&apos;adresse du registre des interventions «&#xa0;%1&#xa0;» ne nomme aucun fichier.</translation>
    </message>
    <message>
        <source>The job store&apos;s address &quot;%1&quot; is neither a file nor a PostgreSQL address (postgresql://user@host:port/database).</source>
        <translation>L&apos;adresse du registre des interventions «&#xa0;%1&#xa0;» n&apos;est ni un fichier ni une adresse PostgreSQL (postgresql://user@host:port/database).</translation>
    </message>
    <message>
        <source>The job store %1 cannot be created: its folder cannot be made.</source>
        <translation>Le registre des interventions %1 ne peut pas être créé&#xa0;: son dossier ne peut pas être créé.</translation>
    </message>
    <message>
        <source>The job store %1 cannot be created: the folder %2 does not exist.</source>
        <translation>Le registre des interventions %1 ne peut pas être créé&#xa0;: le dossier %2 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The job store %1 cannot be opened: it is not a file.</source>
        <translation>Le registre des interventions %1 ne peut pas être ouvert&#xa0;: ce n&apos;est pas un fichier.</translation>
    </message>
    <message>
        <source>The job store %1 is read-only: Orvane must be able to write it.</source>
        <translation>Le registre des interventions %1 est en lecture seule&#xa0;: Orvane doit pouvoir l&apos;écrire.</translation>
    </message>
    <message>
        <source>The job store %1 cannot be written: its folder %2 is read-only.</source>
        <translation>Le registre des interventions %1 ne peut pas être écrit&#xa0;: son dossier %2 est en lecture seule.</translation>
    </message>
    <message>
        <source>The job store %1 was not changed: %2</source>
        <translation>Le registre des interventions %1 n&apos;a pas été modifié&#xa0;: %2</translation>
    </message>
    <message>
        <source>The job store %1 cannot be read: %2</source>
        <translation>Le registre des interventions %1 ne peut pas être lu&#xa0;: %2</translation>
    </message>
    <message>
        <source>the new row has no id</source>
        <translation>la nouvelle ligne n&apos;a pas d&apos;identifiant</translation>
    </message>
    <message>
        <source>its schema version is damaged</source>
        <translation>sa version de schéma est endommagée</translation>
    </message>
    <message>
        <source>The job store %1 cannot be reached: %2</source>
        <translation>Le registre des interventions %1 est injoignable&#xa0;: %2</translation>
    </message>
    <message>
        <source>The job store %1 cannot be used: %2</source>
        <translation>Le registre des interventions %1 ne peut pas être utilisé&#xa0;: %2</translation>
    </message>
    <message>
        <source>The job store %1 is locked by another program, which did not let go within %2 s.</source>
        <translation>Le registre des interventions %1 est verrouillé par un autre programme, qui ne l&apos;a pas libéré en %2 s.</translation>
    </message>
    <message>
        <source>The job store %1 cannot be opened or created: %2</source>
        <translation>Le registre des interventions %1 ne peut être ni ouvert ni créé&#xa0;: %2</translation>
    </message>
    <message>
        <source>The job store %1 is not an SQLite database.</source>
        <translation>Le registre des interventions %1 n&apos;est pas une base de données SQLite.</translation>
    </message>
    <message>
        <source>The job store %1 cannot be written: SQLite cannot keep its journal beside it.</source>
        <translation>Le registre des interventions %1 ne peut pas être écrit&#xa0;: SQLite ne peut pas garder son journal à côté.</translation>
    </message>
    <message>
        <source>The job store %1 cannot be brought from schema version %2 to %3: %4</source>
        <translation>Le registre des interventions %1 ne peut pas passer de la version de schéma %2 à %3&#xa0;: %4</translation>
    </message>
    <message>
        <source>The job store %1 was written by a newer Orvane (schema version %2; this Orvane knows up to %3); it is left as it is.</source>
        <translation>Le registre des interventions %1 a été écrit par un Orvane plus récent (version de schéma %2; cet Orvane connaît jusqu&apos;à %3); il est laissé tel quel.</translation>
    </message>
    <message>
        <source>the calibration cannot be kept: %1</source>
        <translation>l&apos;étalonnage ne peut pas être conservé&#xa0;: %1</translation>
    </message>
    <message>
        <source>the calibration cannot be kept: its settings are not in the order and with the labels its unit gives them</source>
        <translation>l&apos;étalonnage ne peut pas être conservé&#xa0;: ses réglages ne sont pas dans l&apos;ordre ni avec les libellés que leur donne son boîtier</translation>
    </message>
    <message>
        <source>the %1 holds a NUL character</source>
        <translation>le champ «&#xa0;%1&#xa0;» contient un caractère NUL</translation>
    </message>
    <message>
        <source>the vehicle has no plate</source>
        <translation>le véhicule n&apos;a pas de plaque</translation>
    </message>
    <message>
        <source>plate</source>
        <translation>plaque</translation>
    </message>
    <message>
        <source>VIN</source>
        <translation>NIV</translation>
    </message>
    <message>
        <source>make and model</source>
        <translation>marque et modèle</translation>
    </message>
    <message>
        <source>customer&apos;s name</source>
        <translation>nom du client</translation>
    </message>
    <message>
        <source>customer&apos;s phone</source>
        <translation>téléphone du client</translation>
    </message>
    <message>
        <source>kit serial</source>
        <translation>n° de série de la trousse</translation>
    </message>
    <message>
        <source>technician</source>
        <translation>technicien</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>notes</translation>
    </message>
    <message>
        <source>The job store %1 cannot be opened: Qt&apos;s SQLite driver is not installed (Debian package libqt6sql6-sqlite).</source>
        <translation>Le registre des interventions %1 ne peut pas être ouvert&#xa0;: le pilote SQLite de Qt n&apos;est pas installé (paquet Debian libqt6sql6-sqlite).</translation>
    </message>
    <message>
        <source>The job store %1 cannot be opened: Qt&apos;s PostgreSQL driver is not installed (Debian package libqt6sql6-psql).</source>
        <translation>Le registre des interventions %1 ne peut pas être ouvert&#xa0;: le pilote PostgreSQL de Qt n&apos;est pas installé (paquet Debian libqt6sql6-psql).</translation>
    </message>
    <message>
        <source>the job has no time it was opened</source>
        <translation>l&apos;intervention n&apos;a pas d&apos;heure d&apos;ouverture</translation>
    </message>
    <message>
        <source>there is no job %1</source>
        <translation>il n&apos;y a pas d&apos;intervention %1</translation>
    </message>
    <message>
        <source>unit&apos;s model</source>
        <translation>modèle du boîtier</translation>
    </message>
    <message>
        <source>unit&apos;s lot</source>
        <translation>lot du boîtier</translation>
    </message>
    <message>
        <source>port</source>
        <translation>port</translation>
    </message>
    <message>
        <source>the job has no time it was closed</source>
        <translation>l&apos;intervention n&apos;a pas d&apos;heure de fermeture</translation>
    </message>
    <message>
        <source>job %1 is already closed</source>
        <translation>l&apos;intervention %1 est déjà fermée</translation>
    </message>
    <message>
        <source>There is no job %1 in the job store %2.</source>
        <translation>Il n&apos;y a pas d&apos;intervention %1 dans le registre des interventions %2.</translation>
    </message>
    <message>
        <source>no valid day was given</source>
        <translation>aucun jour valide n&apos;a été donné</translation>
    </message>
    <message>
        <source>the restore point has no time</source>
        <translation>le point de restauration n&apos;a pas d&apos;heure</translation>
    </message>
    <message>
        <source>there is no restore point %1</source>
        <translation>il n&apos;y a pas de point de restauration %1</translation>
    </message>
    <message>
        <source>restore point %1 is of another unit</source>
        <translation>le point de restauration %1 est d&apos;un autre boîtier</translation>
    </message>
    <message>
        <source>Restore point %1 in the job store %2 is damaged: %3</source>
        <translation>Le point de restauration %1 du registre des interventions %2 est endommagé&#xa0;: %3</translation>
    </message>
    <message>
        <source>its kind &quot;%1&quot; is unknown</source>
        <translation>son type «&#xa0;%1&#xa0;» est inconnu</translation>
    </message>
    <message>
        <source>the attachment has no time</source>
        <translation>la pièce jointe n&apos;a pas d&apos;heure</translation>
    </message>
    <message>
        <source>path</source>
        <translation>chemin</translation>
    </message>
    <message>
        <source>outcome</source>
        <translation>résultat</translation>
    </message>
    <message>
        <source>Attachment %1 in the job store %2 is damaged: its kind &quot;%3&quot; is unknown.</source>
        <translation>La pièce jointe %1 du registre des interventions %2 est endommagée&#xa0;: son type «&#xa0;%3&#xa0;» est inconnu.</translation>
    </message>
</context>
<context>
    <name>JobTools</name>
    <message>
        <source>new job %1</source>
        <translation>nouvelle intervention %1</translation>
    </message>
    <message>
        <source>job %1, opened %2</source>
        <translation>intervention %1, ouverte à %2</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>port %1</translation>
    </message>
    <message>
        <source>saved as the ECU reported it</source>
        <translation>enregistré tel que le calculateur l&apos;a indiqué</translation>
    </message>
    <message>
        <source>the report was not written: the job did not finish.</source>
        <translation>le rapport n&apos;a pas été écrit&#xa0;: le travail ne s&apos;est pas terminé.</translation>
    </message>
    <message>
        <source>the report could not be written to %1: %2</source>
        <translation>le rapport n&apos;a pas pu être écrit dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>report written to %1</source>
        <translation>rapport écrit dans %1</translation>
    </message>
    <message>
        <source>jobs are not recorded in a store: %1; the job is kept for this run only.</source>
        <translation>les interventions ne sont pas consignées dans un registre&#xa0;: %1; l&apos;intervention n&apos;est conservée que pour cette exécution.</translation>
    </message>
    <message>
        <source>Installation report</source>
        <translation>Rapport d&apos;installation</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf);;All files (*)</source>
        <translation>Documents PDF (*.pdf);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Print installation report</source>
        <translation>Imprimer le rapport d&apos;installation</translation>
    </message>
    <message>
        <source>New &amp;job…</source>
        <translation>Nouvelle &amp;intervention…</translation>
    </message>
    <message>
        <source>Installation &amp;report…</source>
        <translation>&amp;Rapport d&apos;installation…</translation>
    </message>
    <message>
        <source>&amp;Print installation report…</source>
        <translation>Im&amp;primer le rapport d&apos;installation…</translation>
    </message>
    <message>
        <source>&amp;Jobs</source>
        <translation>&amp;Interventions</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Ouvrir…</translation>
    </message>
    <message>
        <source>&amp;Show job</source>
        <translation>&amp;Afficher l&apos;intervention</translation>
    </message>
    <message>
        <source>&amp;Close job</source>
        <translation>&amp;Fermer l&apos;intervention</translation>
    </message>
    <message>
        <source>datalog started</source>
        <translation>journal de données démarré</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Interventions</translation>
    </message>
    <message>
        <source>The job store cannot be used: %1

Orvane goes on without it: a new job is kept until Orvane closes, and not recorded.</source>
        <translation>Le registre des interventions ne peut pas être utilisé&#xa0;: %1

Orvane continue sans lui&#xa0;: une nouvelle intervention est conservée jusqu&apos;à la fermeture d&apos;Orvane, sans être consignée.</translation>
    </message>
    <message>
        <source>New job</source>
        <translation>Nouvelle intervention</translation>
    </message>
    <message>
        <source>The job could not be recorded: %1

It is kept until Orvane closes.</source>
        <translation>L&apos;intervention n&apos;a pas pu être consignée&#xa0;: %1

Elle est conservée jusqu&apos;à la fermeture d&apos;Orvane.</translation>
    </message>
    <message>
        <source>The job of %1 could not be opened: %2</source>
        <translation>L&apos;intervention de %1 n&apos;a pas pu être ouverte&#xa0;: %2</translation>
    </message>
    <message>
        <source>Open job</source>
        <translation>Ouvrir une intervention</translation>
    </message>
    <message>
        <source>The job could not be read: %1</source>
        <translation>L&apos;intervention n&apos;a pas pu être lue&#xa0;: %1</translation>
    </message>
    <message>
        <source>The job was closed.</source>
        <translation>L&apos;intervention a été fermée.</translation>
    </message>
    <message>
        <source>%1 (job %2)</source>
        <translation>%1 (intervention %2)</translation>
    </message>
    <message>
        <source>report-%1-%2.pdf</source>
        <translation>rapport-%1-%2.pdf</translation>
    </message>
    <message>
        <source>The report could not be written to %1:
%2</source>
        <translation>Le rapport n&apos;a pas pu être écrit dans %1&#xa0;:
%2</translation>
    </message>
    <message>
        <source>Installation report written to %1</source>
        <translation>Rapport d&apos;installation écrit dans %1</translation>
    </message>
    <message>
        <source>Job %1</source>
        <translation>Intervention %1</translation>
    </message>
    <message>
        <source>Job %1 (not recorded)</source>
        <translation>Intervention %1 (non consignée)</translation>
    </message>
</context>
<context>
    <name>LineCapture</name>
    <message>
        <source>The end of an earlier line capture is lost: %1</source>
        <translation>La fin d&apos;une capture de ligne précédente est perdue&#xa0;: %1</translation>
    </message>
    <message>
        <source>The line capture stopped: %1</source>
        <translation>La capture de ligne s&apos;est arrêtée&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>LinkSession</name>
    <message>
        <source>CTS Timeout</source>
        <translation>Délai CTS dépassé</translation>
    </message>
    <message>
        <source>DSR Timeout</source>
        <translation>Délai DSR dépassé</translation>
    </message>
    <message>
        <source>数据丢失</source>
        <translation>Données perdues</translation>
    </message>
    <message>
        <source>Parity 错误</source>
        <translation>Erreur de parité</translation>
    </message>
    <message>
        <source>传输缓冲区已满</source>
        <translation>Tampon de transmission plein</translation>
    </message>
    <message>
        <source>获取 DCB 时意外错误事件</source>
        <translation>Événement d&apos;erreur inattendu lors de la lecture du DCB</translation>
    </message>
    <message>
        <source>The port did not take the connect command.</source>
        <translation>Le port n&apos;a pas pris la commande de connexion.</translation>
    </message>
    <message>
        <source>Wrong Port!</source>
        <translation>Mauvais port!</translation>
    </message>
    <message>
        <source>Wrong!</source>
        <translation>Erreur!</translation>
    </message>
</context>
<context>
    <name>LinkStatusView</name>
    <message>
        <source>Link status</source>
        <translation>État de la liaison</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Connecting to port %1 (%2)…</source>
        <translation>Connexion au port %1 (%2)…</translation>
    </message>
    <message>
        <source>No answer from the ECU on port %1</source>
        <translation>Aucune réponse du calculateur sur le port %1</translation>
    </message>
    <message>
        <source>Unknown unit (model byte %1) on port %2</source>
        <translation>Boîtier inconnu (octet de modèle %1) sur le port %2</translation>
    </message>
    <message>
        <source>Connected: %1 on port %2, %3 frames/s</source>
        <translation>Connecté&#xa0;: %1 sur le port %2, %3 trames/s</translation>
    </message>
    <message>
        <source>Connected: %1 on port %2</source>
        <translation>Connecté&#xa0;: %1 sur le port %2</translation>
    </message>
    <message>
        <source>Link lost at %1: %2</source>
        <translation>Liaison perdue à %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>. Reconnecting automatically, try %1…</source>
        <translation>. Reconnexion automatique, essai %1…</translation>
    </message>
    <message>
        <source>. Reconnecting automatically…</source>
        <translation>. Reconnexion automatique…</translation>
    </message>
    <message>
        <source>Disconnected from port %1</source>
        <translation>Déconnecté du port %1</translation>
    </message>
    <message>
        <source>Not connected: %1</source>
        <translation>Non connecté&#xa0;: %1</translation>
    </message>
    <message>
        <source>. Write sent at %1</source>
        <translation>. Write envoyé à %1</translation>
    </message>
</context>
<context>
    <name>Locks</name>
    <message>
        <source>Locked: changes need the service mode</source>
        <translation>Verrouillé&#xa0;: les modifications exigent le mode service</translation>
    </message>
    <message>
        <source>Not offered again in this run: the switch goes once, before any setting is sent</source>
        <translation>Plus offert pendant cette exécution&#xa0;: le commutateur ne sert qu&apos;une fois, avant l&apos;envoi de tout réglage</translation>
    </message>
</context>
<context>
    <name>LogFileWriter</name>
    <message>
        <source>%1 cannot be written: %2.</source>
        <translation>%1 ne peut pas être écrit&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 cannot be written: the drive has taken nothing for a long while.</source>
        <translation>%1 ne peut pas être écrit&#xa0;: le disque n&apos;a rien accepté depuis longtemps.</translation>
    </message>
    <message>
        <source>%1 may be incomplete: its drive took nothing for %2 s when it was to be closed, and it was left to the system.</source>
        <translation>%1 est peut-être incomplet&#xa0;: son disque n&apos;a rien accepté pendant %2 s au moment de le fermer, et il a été laissé au système.</translation>
    </message>
</context>
<context>
    <name>LossText</name>
    <message>
        <source>no frame for %1 ms</source>
        <translation>aucune trame depuis %1 ms</translation>
    </message>
    <message>
        <source>the port did not open again after a pause</source>
        <translation>le port ne s&apos;est pas rouvert après une pause</translation>
    </message>
    <message>
        <source>framing noise</source>
        <translation>bruit de tramage</translation>
    </message>
    <message>
        <source>bytes lost, the input buffer was full</source>
        <translation>octets perdus, le tampon d&apos;entrée était plein</translation>
    </message>
    <message>
        <source>the device was removed</source>
        <translation>le périphérique a été retiré</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>déconnecté</translation>
    </message>
    <message>
        <source>no frame came from the ECU</source>
        <translation>aucune trame n&apos;est venue du calculateur</translation>
    </message>
</context>
<context>
    <name>MSCom</name>
    <message>
        <source>There is no port %1. Choose a port from %2 to %3.</source>
        <translation>Il n&apos;y a pas de port %1. Choisissez un port de %2 à %3.</translation>
    </message>
    <message>
        <source>Port %1 is open: close it before choosing another port.</source>
        <translation>Le port %1 est ouvert&#xa0;: fermez-le avant de choisir un autre port.</translation>
    </message>
    <message>
        <source>Port %1 is already open.</source>
        <translation>Le port %1 est déjà ouvert.</translation>
    </message>
    <message>
        <source>Port %1 is closed: cannot %2.</source>
        <translation>Le port %1 est fermé&#xa0;: action impossible (%2).</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>The link to the ECU was lost before the Write command left: the changes may not be stored. The window stays open.</source>
        <translation>La liaison avec le calculateur a été perdue avant le départ de la commande Write&#xa0;: les modifications ne sont peut-être pas mémorisées. La fenêtre reste ouverte.</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Port</source>
        <translation>&amp;Port</translation>
    </message>
    <message>
        <source>&amp;Assign adapters…</source>
        <translation>&amp;Attribuer les adaptateurs…</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Déconnecter</translation>
    </message>
    <message>
        <source>End the link with the ECU; Orvane stays open</source>
        <translation>Mettre fin à la liaison avec le calculateur; Orvane reste ouvert</translation>
    </message>
    <message>
        <source>&amp;Reconnect automatically</source>
        <translation>&amp;Reconnecter automatiquement</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Aid&amp;e</translation>
    </message>
    <message>
        <source>&amp;User guide</source>
        <translation>&amp;Guide de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>&amp;Check connection…</source>
        <translation>&amp;Vérifier la connexion…</translation>
    </message>
    <message>
        <source>&amp;About Orvane</source>
        <translation>À &amp;propos d&apos;Orvane</translation>
    </message>
    <message>
        <source>Orvane is connected on port %1. Disconnect and choose port %2?</source>
        <translation>Orvane est connecté sur le port %1. Se déconnecter et choisir le port %2?</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Stay connected</source>
        <translation>Rester connecté</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>The setting is used for this run but cannot be kept: %1.</source>
        <translation>Le paramètre sert pour cette exécution, mais ne peut pas être conservé&#xa0;: %1.</translation>
    </message>
    <message>
        <source>About Orvane</source>
        <translation>À propos d&apos;Orvane</translation>
    </message>
    <message>
        <source>the ECU has changes that were not stored with Write</source>
        <translation>le calculateur a des modifications qui n&apos;ont pas été mémorisées avec Write</translation>
    </message>
    <message>
        <source>the ECU has changes that were not stored with Write: %1</source>
        <translation>le calculateur a des modifications qui n&apos;ont pas été mémorisées avec Write&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 — Job %2</source>
        <translation>%1 — Intervention %2</translation>
    </message>
    <message>
        <source>%1 — changes not stored</source>
        <translation>%1 — modifications non mémorisées</translation>
    </message>
    <message>
        <source>The ECU has changes that are not stored. Store them now?</source>
        <translation>Le calculateur a des modifications non mémorisées. Les mémoriser maintenant?</translation>
    </message>
    <message>
        <source>Store and close</source>
        <translation>Mémoriser et fermer</translation>
    </message>
    <message>
        <source>Close without storing</source>
        <translation>Fermer sans mémoriser</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>%1

Store what the ECU holds now and close?</source>
        <translation>%1

Mémoriser ce que le calculateur contient maintenant et fermer?</translation>
    </message>
    <message>
        <source>The link to the ECU was lost: the changes could not be stored. The window stays open.</source>
        <translation>La liaison avec le calculateur a été perdue&#xa0;: les modifications n&apos;ont pas pu être mémorisées. La fenêtre reste ouverte.</translation>
    </message>
    <message>
        <source>The Write command could not be sent: the changes are not stored. The window stays open.</source>
        <translation>La commande Write n&apos;a pas pu être envoyée&#xa0;: les modifications ne sont pas mémorisées. La fenêtre reste ouverte.</translation>
    </message>
</context>
<context>
    <name>PlausibilityView</name>
    <message>
        <source>Rated RPM %1 is above Max RPM %2 (r/min)</source>
        <translation>Rated RPM %1 dépasse Max RPM %2 (tr/min)</translation>
    </message>
    <message>
        <source>%1: the value sent is more than half its range away from what the ECU reported</source>
        <translation>%1&#xa0;: la valeur envoyée s&apos;écarte de plus de la moitié de sa plage de ce que le calculateur a indiqué</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Avertissement&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>PortLinks</name>
    <message>
        <source>There is no port %1. Choose a port from %2 to %3.</source>
        <translation>Il n&apos;y a pas de port %1. Choisissez un port de %2 à %3.</translation>
    </message>
    <message>
        <source>Port %1 cannot lead to &quot;%2&quot;: a device is named by its full path, such as /dev/ttyUSB0.</source>
        <translation>Le port %1 ne peut pas mener à «&#xa0;%2&#xa0;»&#xa0;: un périphérique est désigné par son chemin complet, comme /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>Port %1 cannot lead to %2: there is no such device. Is the adapter plugged in?</source>
        <translation>Le port %1 ne peut pas mener à %2&#xa0;: ce périphérique n&apos;existe pas. L&apos;adaptateur est-il branché?</translation>
    </message>
    <message>
        <source>Port %1 cannot lead to %2: %3.</source>
        <translation>Le port %1 ne peut pas mener à %2&#xa0;: %3.</translation>
    </message>
    <message>
        <source>Port %1 cannot lead to %2: it is not a serial device (no character device).</source>
        <translation>Le port %1 ne peut pas mener à %2&#xa0;: ce n&apos;est pas un périphérique série (pas un périphérique en mode caractère).</translation>
    </message>
    <message>
        <source>%1 is not a link; Orvane leaves it alone. Move it away to give port %2 an adapter.</source>
        <translation>%1 n&apos;est pas un lien; Orvane le laisse tel quel. Déplacez-le pour donner un adaptateur au port %2.</translation>
    </message>
    <message>
        <source>The folder %1 for the port links could not be made (%2: %3). Nothing was changed.</source>
        <translation>Le dossier %1 des liens de ports n&apos;a pas pu être créé (%2&#xa0;: %3). Rien n&apos;a été changé.</translation>
    </message>
    <message>
        <source>Port %1 could not be linked: the folder %2 cannot be written (%3). Nothing was changed.</source>
        <translation>Le port %1 n&apos;a pas pu être lié&#xa0;: le dossier %2 ne peut pas être écrit (%3). Rien n&apos;a été changé.</translation>
    </message>
    <message>
        <source>Port %1 could not be linked: %2 could not be replaced (%3). Nothing was changed.</source>
        <translation>Le port %1 n&apos;a pas pu être lié&#xa0;: %2 n&apos;a pas pu être remplacé (%3). Rien n&apos;a été changé.</translation>
    </message>
    <message>
        <source>%1 is not a link; Orvane leaves it alone.</source>
        <translation>%1 n&apos;est pas un lien; Orvane le laisse tel quel.</translation>
    </message>
    <message>
        <source>The link of port %1 could not be removed: the folder %2 cannot be written (%3).</source>
        <translation>Le lien du port %1 n&apos;a pas pu être supprimé&#xa0;: le dossier %2 ne peut pas être écrit (%3).</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>No port is chosen. Choose a port from %1 to %2.</source>
        <translation>Aucun port n&apos;est choisi. Choisissez un port de %1 à %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a port number. Choose a port from %2 to %3.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un numéro de port. Choisissez un port de %2 à %3.</translation>
    </message>
    <message>
        <source> (missing)</source>
        <translation> (manquant)</translation>
    </message>
    <message>
        <source>%1 — %2 (absent)</source>
        <translation>%1 — %2 (absent)</translation>
    </message>
    <message>
        <source>Port %1 (%2)</source>
        <translation>Port %1 (%2)</translation>
    </message>
    <message>
        <source>%1: no such device. Check that the adapter is plugged in, or choose another port.</source>
        <translation>%1&#xa0;: aucun périphérique de ce nom. Vérifiez que l&apos;adaptateur est branché, ou choisissez un autre port.</translation>
    </message>
    <message>
        <source>%1: permission denied. Join the &apos;dialout&apos; group (sudo usermod -aG dialout $USER), log out and in again, then connect.</source>
        <translation>%1&#xa0;: permission refusée. Joignez-vous au groupe «&#xa0;dialout&#xa0;» (sudo usermod -aG dialout $USER), fermez la session et ouvrez-la de nouveau, puis connectez-vous.</translation>
    </message>
    <message>
        <source>%1 is in use by another program. Close that program, or choose another port.</source>
        <translation>%1 est utilisé par un autre programme. Fermez ce programme, ou choisissez un autre port.</translation>
    </message>
    <message>
        <source>%1 is not a serial device. Check the port link, or choose another port.</source>
        <translation>%1 n&apos;est pas un périphérique série. Vérifiez le lien du port, ou choisissez un autre port.</translation>
    </message>
    <message>
        <source>%1 could not be opened: %2</source>
        <translation>%1 n&apos;a pas pu être ouvert&#xa0;: %2</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it is larger than %1, too large for a settings file</source>
        <translation>il dépasse %1, trop gros pour un fichier de paramètres</translation>
    </message>
    <message>
        <source>another program keeps %1 locked</source>
        <translation>un autre programme garde %1 verrouillé</translation>
    </message>
    <message>
        <source>the settings file %1 cannot be read (%2)</source>
        <translation>le fichier de paramètres %1 ne peut pas être lu (%2)</translation>
    </message>
    <message>
        <source>the settings file %1 cannot be written (%2)</source>
        <translation>le fichier de paramètres %1 ne peut pas être écrit (%2)</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>son dossier ne peut pas être créé</translation>
    </message>
    <message>
        <source>it cannot be read: %1; it is left as it was</source>
        <translation>il ne peut pas être lu&#xa0;: %1; il est laissé tel quel</translation>
    </message>
    <message>
        <source>the value does not fit on one line</source>
        <translation>la valeur ne tient pas sur une ligne</translation>
    </message>
</context>
<context>
    <name>QrCode</name>
    <message>
        <source>There is nothing to put into the QR code.</source>
        <translation>Il n&apos;y a rien à mettre dans le code QR.</translation>
    </message>
    <message>
        <source>The text is too long for a QR code (%1 bytes).</source>
        <translation>Le texte est trop long pour un code QR (%1 octets).</translation>
    </message>
    <message>
        <source>The QR code could not be made: %1.</source>
        <translation>Le code QR n&apos;a pas pu être créé&#xa0;: %1.</translation>
    </message>
</context>
<context>
    <name>RestoreDialog</name>
    <message>
        <source>locked outside service mode</source>
        <translation>verrouillé hors du mode service</translation>
    </message>
    <message>
        <source>the lot date is changed only in service mode</source>
        <translation>la date de lot ne change qu&apos;en mode service</translation>
    </message>
    <message>
        <source>only the switch changes the mode; a restore never writes it</source>
        <translation>seul le commutateur change le mode; une restauration ne l&apos;écrit jamais</translation>
    </message>
    <message>
        <source>the ECU is not in turbo mode</source>
        <translation>le calculateur n&apos;est pas en mode turbo</translation>
    </message>
    <message>
        <source>the table has not been read: press Turbo first</source>
        <translation>la table n&apos;a pas été lue&#xa0;: appuyez d&apos;abord sur Turbo</translation>
    </message>
    <message>
        <source>its editor cannot set this value</source>
        <translation>son éditeur ne peut pas régler cette valeur</translation>
    </message>
    <message>
        <source>Restore from %1</source>
        <translation>Restaurer à partir de %1</translation>
    </message>
    <message>
        <source>1 setting will be written</source>
        <translation>1 réglage sera écrit</translation>
    </message>
    <message>
        <source>%1 settings will be written</source>
        <translation>%1 réglages seront écrits</translation>
    </message>
    <message>
        <source>, one with each frame from the ECU. They are not stored until you press Write.</source>
        <translation>, un à chaque trame du calculateur. Ils ne sont pas mémorisés tant que vous n&apos;appuyez pas sur Write.</translation>
    </message>
    <message>
        <source>What will be written</source>
        <translation>Ce qui sera écrit</translation>
    </message>
    <message>
        <source>Nothing is left out.</source>
        <translation>Rien n&apos;est laissé de côté.</translation>
    </message>
    <message>
        <source>Left as the ECU holds it:</source>
        <translation>Laissé tel que le calculateur le contient&#xa0;:</translation>
    </message>
    <message>
        <source>What is left out</source>
        <translation>Ce qui est laissé de côté</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>SerialPort</name>
    <message>
        <source>Port %1 (%2): the frame could not be sent: the port is closed</source>
        <translation>Port %1 (%2)&#xa0;: la trame n&apos;a pas pu être envoyée&#xa0;: le port est fermé</translation>
    </message>
</context>
<context>
    <name>ServiceMode</name>
    <message>
        <source>it is not 8 characters long</source>
        <translation>il ne fait pas 8 caractères</translation>
    </message>
    <message>
        <source>it holds an &quot;@&quot;</source>
        <translation>il contient un «&#xa0;@&#xa0;»</translation>
    </message>
    <message>
        <source>it holds a control character</source>
        <translation>il contient un caractère de contrôle</translation>
    </message>
    <message>
        <source>orvane: the settings file %1 cannot be read (%2); the service mode stays locked.</source>
        <translation>orvane: le fichier de paramètres %1 ne peut pas être lu (%2); le mode service reste verrouillé.</translation>
    </message>
    <message>
        <source>it is not UTF-8 text</source>
        <translation>ce n&apos;est pas du texte UTF-8</translation>
    </message>
    <message>
        <source>orvane: the access code in %1 cannot be used: %2. The value of accessCode in section [service] must be exactly 8 characters, none of them &quot;@&quot; or a control character, written without quotes. The service mode stays locked.</source>
        <translation>orvane: le code d&apos;accès dans %1 ne peut pas être utilisé&#xa0;: %2. La valeur de accessCode dans la section [service] doit faire exactement 8 caractères, sans «&#xa0;@&#xa0;» ni caractère de contrôle, écrits sans guillemets. Le mode service reste verrouillé.</translation>
    </message>
</context>
<context>
    <name>SettingText</name>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>%1: ECU %2, file %3</source>
        <translation>%1 : calculateur %2, fichier %3</translation>
    </message>
</context>
<context>
    <name>SignalWatcher</name>
    <message>
        <source>ended by %1</source>
        <translation>terminé par %1</translation>
    </message>
    <message>
        <source>signal %1</source>
        <translation>signal %1</translation>
    </message>
</context>
<context>
    <name>UnstoredChangesView</name>
    <message>
        <source>Forget</source>
        <translation>Oublier</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserver</translation>
    </message>
    <message>
        <source>The changes went to the previous unit: closing will not ask about them</source>
        <translation>Les modifications sont allées au boîtier précédent&#xa0;: la fermeture ne posera pas de question à leur sujet</translation>
    </message>
    <message>
        <source>Keep asking about the changes before closing</source>
        <translation>Continuer à demander, avant la fermeture, au sujet des modifications</translation>
    </message>
    <message>
        <source>Changes sent to the previous unit may not be stored in it</source>
        <translation>Les modifications envoyées au boîtier précédent ne sont peut-être pas mémorisées dans celui-ci</translation>
    </message>
    <message>
        <source>The unit changed: forget the changes sent to the previous one?</source>
        <translation>Le boîtier a changé&#xa0;: oublier les modifications envoyées au précédent?</translation>
    </message>
    <message>
        <source>Changes sent before the link was lost may not be stored: press Write</source>
        <translation>Les modifications envoyées avant la perte de la liaison ne sont peut-être pas mémorisées&#xa0;: appuyez sur Write</translation>
    </message>
</context>
<context>
    <name>VehicleDialog</name>
    <message>
        <source>New job</source>
        <translation>Nouvelle intervention</translation>
    </message>
    <message>
        <source>Edit vehicle</source>
        <translation>Modifier le véhicule</translation>
    </message>
    <message>
        <source>required</source>
        <translation>obligatoire</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>&amp;Plate</source>
        <translation>&amp;Plaque</translation>
    </message>
    <message>
        <source>&amp;VIN</source>
        <translation>N&amp;IV</translation>
    </message>
    <message>
        <source>&amp;Make and model</source>
        <translation>&amp;Marque et modèle</translation>
    </message>
    <message>
        <source>&amp;Odometer (km)</source>
        <translation>&amp;Odomètre (km)</translation>
    </message>
    <message>
        <source>C&amp;ustomer name</source>
        <translation>Nom du c&amp;lient</translation>
    </message>
    <message>
        <source>Customer p&amp;hone</source>
        <translation>Télép&amp;hone du client</translation>
    </message>
    <message>
        <source>&amp;Kit serial</source>
        <translation>N° de série de la &amp;trousse</translation>
    </message>
    <message>
        <source>&amp;Technician</source>
        <translation>Te&amp;chnicien</translation>
    </message>
    <message>
        <source>&amp;Notes</source>
        <translation>&amp;Notes</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problème</translation>
    </message>
    <message>
        <source>&amp;Start job</source>
        <translation>&amp;Commencer l&apos;intervention</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>A VIN is 17 letters and digits, without I, O or Q.</source>
        <translation>Un NIV compte 17 lettres et chiffres, sans I, O ni Q.</translation>
    </message>
    <message>
        <source>The notes are too long: %1 characters, at most %2.</source>
        <translation>Les notes sont trop longues&#xa0;: %1 caractères, au plus %2.</translation>
    </message>
</context>
<context>
    <name>WorkshopTools</name>
    <message>
        <source>Start datalog</source>
        <translation>Démarrer un journal de données</translation>
    </message>
    <message>
        <source>Datalogs (*.csv);;All files (*)</source>
        <translation>Journaux de données (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Start datalog…</source>
        <translation>Démarrer un journal de données…</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>Affic&amp;hage</translation>
    </message>
    <message>
        <source>&amp;Charts</source>
        <translation>&amp;Graphiques</translation>
    </message>
    <message>
        <source>Stop datalog</source>
        <translation>Arrêter le journal de données</translation>
    </message>
    <message>
        <source>Orvane</source>
        <translation>Orvane</translation>
    </message>
    <message>
        <source>Datalog %1: %2</source>
        <translation>Journal de données %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Capture: %1</source>
        <translation>Capture&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>ui::StepBar</name>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
</context>
</TS>
