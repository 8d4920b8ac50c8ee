<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_CA" sourcelanguage="en">
<context>
    <name>AdapterDialog</name>
    <message>
        <source>Assign adapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial &amp;adapters present:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stable name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial adapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The serial adapters present; choose one to give it a port number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No serial adapter found. Plug one in and press Refresh.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists the adapters and the links anew.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port &amp;number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Assign to port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign to port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Links the chosen port number to the chosen adapter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port &amp;links:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leads to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What each port number opens; dangling links lead to nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R&amp;emove link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removes the chosen port&apos;s link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The links live in %1. Changes take effect at the next Connect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This adapter has no stable name; the link leads to its device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no link: the port opens %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>linked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dangling: nothing is there (adapter unplugged?)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a serial device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a link (left alone)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, where nothing is now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace the link?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 leads to %2.

Replace that link with one to %3?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CalibrationFile</name>
    <message>
        <source>nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file has an entry this version does not know: &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The time the file was saved (&quot;saved&quot;) is %1, not a date and time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program that saved the file (&quot;program&quot;) is %1, not a text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file names no unit (&quot;unit&quot; is %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The unit has an entry this version does not know: &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The unit&apos;s model byte and model code must be numbers from 0 to 255 (they are %1 and %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The unit&apos;s model and lot lines must be texts (they are %1 and %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The unit&apos;s mode byte is %1, not a number from 0 to 255.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table entry is %1; it is &quot;%2&quot; or &quot;%3&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file holds no settings (&quot;settings&quot; is %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is %2, not an object.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; has an entry this version does not know: &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; needs its label and shown value as texts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is at position %2, outside the parameter image (0 to %3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; needs its bytes as a list of one or two numbers (it has %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; holds %2, out of the range of a byte (0 to 255).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is too large for a calibration file (%1; at most %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file ends too early: it was cut off, or not written completely.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not a calibration file: it is no JSON document (%1 at byte %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not a calibration file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is given twice; it must be given once, so that the file reads the same in every program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is given twice in %2; it must be given once, so that the file reads the same in every program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not an Orvane calibration file (its format is %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file&apos;s version is %1, not a version number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file was saved by a newer Orvane (file version %1); this Orvane reads version %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is for a unit Orvane does not know.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is for a unit Orvane does not know (model byte %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The unit&apos;s &quot;%1&quot; does not suit its model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The unit&apos;s &quot;%1&quot; reads &quot;%2&quot;, but its model and settings make it &quot;%3&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file&apos;s table entry does not suit the unit and its mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; does not belong to this unit, or is given twice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; is at position %2; it belongs at position %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; has %2 bytes; it has %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting &quot;%1&quot; shows &quot;%2&quot;, but its bytes show &quot;%3&quot;: the file was changed or damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file does not describe a unit&apos;s calibration.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CalibrationJob</name>
    <message>
        <source>the unit answered with model byte %1, which names no unit this program knows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not restored: %2 Nothing was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connected: %1, lot %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the calibration could not be saved to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>saved %1 (the turbo table was not read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>saved %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not restored: it was saved from a %2 (model code %3); the ECU is a %4 (model code %5). Nothing was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left as the ECU holds it: %1 (%2 in the file): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing to restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing to restore: the ECU holds the file&apos;s values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing of %1 can be restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restoring 1 setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restoring %1 settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not taken: %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of the values sent did not take; the ECU reports otherwise. Write was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 settings did not take; not stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>verified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the write command could not be sent: the values are not stored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings restored and verified; Write could not be sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings restored, verified and stored with Write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings restored and verified; not stored (no Write)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 setting of %1 differs and was left as the ECU holds it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings of %2 differ and were left as the ECU holds them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost after %1 of %2 settings were sent; not stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost (%1) after %2 of %3 settings were sent; nothing more is sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port %1 cannot be used: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped after %1 of %2 settings were sent; not stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 after %2 of %3 settings were sent; Write was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no answer from the ECU on port %1 within %2 s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CalibrationTools</name>
    <message>
        <source>Orvane calibration (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save calibration…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save what the ECU reports to a calibration file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare with file…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show a calibration file beside what the ECU reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore from file…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the ECU the values of a calibration file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the ECU was switched</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The restore from %1 is not finished: %2 of %3 settings were sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring %1: all %2 settings sent; waiting for the ECU to report them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring %1: %2 of %3 settings sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore from file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The restore from %1 stopped at %2: %3 after %4 of %5 settings were sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing more is sent. Connect again and restore the file again to finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restored 1 setting from %1 at %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restored %1 settings from %2 at %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU reports every value. They are not stored yet: press Write to store them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The restore from %1 ended at %2: %3 of the values sent did not take; the ECU reports otherwise:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU holds values that are not stored, or edits still wait to be sent. The file will hold what the ECU reports now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not stored:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists.

Replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link was lost before the calibration could be saved. Nothing was saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calibration could not be saved to %1:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibration saved to %1 at %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (the turbo table was not read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be used:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare with file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not restored: %2

Nothing was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it was saved from a %1 (model code %2); the ECU is a %3 (model code %4).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU already holds the values of %1: nothing to restore.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing of %1 can be restored; these differ and are left as the ECU holds them:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another unit answered: a %1 (model code %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU meanwhile holds the values of %1: nothing to restore.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU&apos;s values changed while the summary was open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another unit answered while the summary was open (%1, lot %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the restore as it stands now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring %1: 0 of %2 settings sent</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChartWindow</name>
    <message>
        <source>Span:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the live values again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open datalog…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whole log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out to the whole datalog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the datalog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop reading the datalog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds no live values to chart.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: row %2 goes back in time (%3 s after %4 s); the rows of a datalog follow its clock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 ends cut short: its last %2 bytes were left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening %1 was canceled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Charts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open datalog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datalogs (*.csv);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cursor %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Charts — %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Charts — live values</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>--port takes a port number from %1 to %2, not &quot;%3&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose port N (1 to 8) in the port list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Connect once the window is shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log the live values to FILE (CSV) from the first frame the window accepts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--datalog takes a file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record every block received and every frame sent to FILE, with their times.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--capture takes a file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace the files of --datalog, --capture and --save when they exist; without it an existing file stops the program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without a window: connect, save the ECU&apos;s calibration as it reports it to FILE, and end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--save takes a file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without a window: connect, give the ECU the values of the calibration FILE as the window&apos;s restore does, check that it reports each of them, and end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--restore takes a file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --restore: once every value is verified, send Write so that the ECU stores them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record the work in the job of the vehicle with this plate, opened if none is open today.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--job takes the vehicle&apos;s plate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the jobs in this store instead of the settings&apos; one: a SQLite file, or postgresql://user@host:port/database (the password from ~/.pgpass or PGPASSWORD).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--jobs-db takes a file name or a postgresql:// address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --job, without a window: connect, identify the ECU, do what --save or --restore ask, and write the job&apos;s installation report (PDF) to FILE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--report takes a file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --save, --restore or --report: print only the errors, not a line per step.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1: %2 is a folder, not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1: %2 already exists; give --overwrite to replace it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1: %2 is not a regular file; it is written to one only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: %1 [options]
%2

Options:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Exit status (with --save, --restore or --report):
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the command line is wrong</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the port cannot be opened, or the ECU does not answer within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is refused (damaged, another format or version, another model), or cannot be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>verification failed: the ECU does not report every value, or some settings were left as it holds them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost during the job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--save and --restore do not go together; run the program once for each.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--write goes only with --restore.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--quiet goes only with --save, --restore or --report.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--report needs --job PLATE: the report is the job&apos;s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--jobs-db goes only with --job.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 goes only with the window, not with %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--save and --report name the same file (%1); each needs its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--datalog and --capture name the same file (%1); each needs its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane, the calibration tool for the engine control unit of a gas-fuel conversion kit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help and end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version and end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 is given more than once.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CompareDialog</name>
    <message>
        <source>Compare with %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare %1 with %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Units compared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Differences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: nothing to compare with.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No ECU is connected: nothing to compare with.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 hold the same values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU holds the file&apos;s values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 setting differs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings differ.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CompareTable</name>
    <message>
        <source>—</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, lot %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ECU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comparison</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (differs)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ECU: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ECU: not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file was saved from another model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 are of different models.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectionDialog</name>
    <message>
        <source>Check connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks the port, the device, your access to it and whether the ECU answers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the port and press Check.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Findings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What to do</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy &amp;report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Puts the findings as plain text on the clipboard, to send to whoever helps.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking port %1; the ECU is given %2 s to answer…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1: nothing stands in the way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1: %2 problem(s), %3 warning(s).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane connection check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the port its adapter with Port → Assign adapters…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port&apos;s link %1 leads to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port has no link of its own and means %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port&apos;s link %1 leads to %2, which does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plug the adapter in, or give the port another adapter with Port → Assign adapters…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port means %1, which does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plug the adapter in (if it appears and vanishes at once, see brltty), or give the port its adapter with Port → Assign adapters…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is %2, not a serial device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a device, but not a serial port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not open: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unplug the adapter, plug it in again (another USB socket if it stays), then check again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a serial device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your account may read and write %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your account may not use %1: it belongs to the group &apos;%2&apos;, which your account has not joined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run sudo usermod -aG %1 $USER, then log out and in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your account has joined the group &apos;%2&apos; of %1, but this session started before it did.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log out and in again (or restart the computer), then check again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2, group &apos;%3&apos;) may not be read and written by your account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial devices are crw-rw---- in the group dialout: ask whoever runs this computer to check its udev rules.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is open in %2 (process %3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close %1 (or end it: kill %2), then check again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This program itself has %1 open (process %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Disconnect in the main window, then check again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is in use by a program your account cannot see (often ModemManager probing a new adapter).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait a few seconds and check again; if it stays, close the other program or keep ModemManager off the adapter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No other program has %1 open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ModemManager is installed (%1): it opens new serial adapters and sends them modem commands.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep it off the adapter with a udev rule setting ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot; for the adapter&apos;s USB ids (lsusb shows them), or, without a modem, run sudo systemctl disable --now ModemManager.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>brltty is installed (%1): it takes CH340 and some CP210x adapters for braille displays, and their device vanishes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without a braille display run sudo apt remove brltty; otherwise run sudo systemctl mask brltty-udev.service and plug the adapter in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Neither ModemManager nor brltty is installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port uses the adapter&apos;s stable name %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has the stable name %2, which the port does not use: the ttyUSB numbers change with the order the adapters are plugged in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the port this adapter with Port → Assign adapters…: the port then follows it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU answers: %1, %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something answers, but its frames are not an ECU&apos;s (model byte %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check that the cable goes to the ECU and not to another device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes come from the line, but no ECU frame.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check that the cable goes to the ECU: another device, or a line at another speed, sends such bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU does not answer within %1 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check that the ECU is powered (ignition on) and the cable is plugged in at both ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port does not open to ask the ECU: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solve what this names, then check again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU was not asked: the problems above stand in the way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solve the problems above, then check again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Datalog</name>
    <message>
        <source>The reading was canceled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: a double quote inside a field that does not start with one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: a quoted field is not closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: a quoted field goes on after its closing quote.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is empty: a datalog starts with its header row.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 is no datalog header: it needs the columns &quot;%2&quot;, &quot;%3&quot; and &quot;%4&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 has %2 fields; the header has %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; is no number of seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; in the column &quot;%3&quot; is no number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a socket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is %2, not a datalog file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is %2 MB large; a datalog of more than %3 MB is not opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The end of an earlier datalog is lost: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The datalog stopped: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>%1, version %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane %1
The calibration tool for the engine control unit of a gas-fuel conversion kit.

Qt: %2 (built with %3)
Control library: %4
Configuration folder: %5
Settings file: %6

Licence: GNU General Public License, version 3 or (at your option) any later version. Orvane comes with absolutely no warranty.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Orvane user guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter: next, Shift+Enter: previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user guide is not installed: %1 was not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user guide cannot be read: %1 is not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user guide cannot be read: %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user guide cannot be read: %1 is larger than %2 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user guide cannot be read: %1 is not UTF-8 text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continued from the end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continued from the top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The guide has no chapter &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link could not be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This link is not opened from the guide: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InstallationReport</name>
    <message>
        <source>Page %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation report · %1 · made %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Made %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 km</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make and model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kit serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Technician</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lot date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vehicle and job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No calibration was read from a unit in this job.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Write in this job: the calibration is shown as found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No calibration of this unit was recorded as found; the values as left are shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As left after the last Write, beside the values as found: no setting changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As left after the last Write, beside the values as found. Settings changed: %1, marked %2 and in bold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turbo/RPM table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and bold: the value as left differs from the value as found; %2: the side holds no such value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibration check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SHA-256 of the calibration as left:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SHA-256 of the calibration as found (no Write in this job):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No QR code: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The QR code holds this digest with the unit&apos;s model byte and lot date. A calibration read from the unit later gives the same digest only if every setting is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gas leak test at every joint and union (leak detector or spray), engine running and stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reducer/vaporiser: coolant hoses tight, coolant topped up and bled, reducer warm at idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch-over to gas at the set coolant temperature and engine speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Injector calibration: gas and petrol trims agree at idle and under load, no fault codes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gas filters (liquid and vapour phase) fitted or replaced, flow direction right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tank: fixed as the rules require, tank valve and multivalve tight and working, vent hose fitted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wiring: connections insulated and secured, fuse fitted, away from heat and moving parts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch and level gauge working, gas level shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filling valve and pipes fixed, protected and leak-free</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test drive on gas: switch-over, idle and full load without hesitation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo %1 does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo %1 is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo %1 is too large (more than %2 MB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo %1 has too many pixels (%2 × %3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo %1 cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report %1 could not be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation report %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the PDF could not be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the PDF could not be finished.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobBrowser</name>
    <message>
        <source>Open job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plate, VIN or customer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Any day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make and model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closed %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The jobs could not be listed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No jobs match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the newest %1 jobs are listed; narrow the search.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobPanel</name>
    <message>
        <source>As found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibration saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibration restored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datalog started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>—</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, table not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make and model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customer name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customer phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kit serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Technician</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lot date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unit model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Res&amp;tore…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sends the chosen restore point to the connected unit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare with &amp;unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Com&amp;pare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compares the two chosen restore points.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What happened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit vehicle…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;lose job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 km</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobRecorder</name>
    <message>
        <source>The job %1 is no longer recorded in the job store: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobStore</name>
    <message>
        <source>unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 holds a password; leave it out and put the password in ~/.pgpass or the PGPASSWORD environment variable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 is not a valid PostgreSQL address: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 names no database: write it as postgresql://user@host:port/database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 asks for sslmode &quot;%2&quot;; it must be one of %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store&apos;s address %1 has an option Orvane does not know: &quot;%2&quot; (it knows host and sslmode).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store&apos;s address &quot;%1&quot; names no file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store&apos;s address &quot;%1&quot; is neither a file nor a PostgreSQL address (postgresql://user@host:port/database).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be created: its folder cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be created: the folder %2 does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be opened: it is not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 is read-only: Orvane must be able to write it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be written: its folder %2 is read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 was not changed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new row has no id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its schema version is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be reached: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be used: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 is locked by another program, which did not let go within %2 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be opened or created: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 is not an SQLite database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be written: SQLite cannot keep its journal beside it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be brought from schema version %2 to %3: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 was written by a newer Orvane (schema version %2; this Orvane knows up to %3); it is left as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the calibration cannot be kept: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the calibration cannot be kept: its settings are not in the order and with the labels its unit gives them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 holds a NUL character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the vehicle has no plate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>plate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>make and model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>customer&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>customer&apos;s phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kit serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>technician</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be opened: Qt&apos;s SQLite driver is not installed (Debian package libqt6sql6-sqlite).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store %1 cannot be opened: Qt&apos;s PostgreSQL driver is not installed (Debian package libqt6sql6-psql).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the job has no time it was opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no job %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unit&apos;s model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unit&apos;s lot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the job has no time it was closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>job %1 is already closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no job %1 in the job store %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no valid day was given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the restore point has no time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no restore point %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restore point %1 is of another unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore point %1 in the job store %2 is damaged: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its kind &quot;%1&quot; is unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the attachment has no time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>outcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attachment %1 in the job store %2 is damaged: its kind &quot;%3&quot; is unknown.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobTools</name>
    <message>
        <source>new job %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>job %1, opened %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>saved as the ECU reported it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the report was not written: the job did not finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the report could not be written to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>report written to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>jobs are not recorded in a store: %1; the job is kept for this run only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF documents (*.pdf);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print installation report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New &amp;job…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation &amp;report…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print installation report…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>datalog started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job store cannot be used: %1

Orvane goes on without it: a new job is kept until Orvane closes, and not recorded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job could not be recorded: %1

It is kept until Orvane closes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job of %1 could not be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job was closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (job %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>report-%1-%2.pdf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report could not be written to %1:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation report written to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job %1 (not recorded)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LineCapture</name>
    <message>
        <source>The end of an earlier line capture is lost: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The line capture stopped: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkSession</name>
    <message>
        <source>CTS Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DSR Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据丢失</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parity 错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>传输缓冲区已满</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取 DCB 时意外错误事件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port did not take the connect command.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong Port!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkStatusView</name>
    <message>
        <source>Link status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to port %1 (%2)…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No answer from the ECU on port %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown unit (model byte %1) on port %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected: %1 on port %2, %3 frames/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected: %1 on port %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link lost at %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>. Reconnecting automatically, try %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>. Reconnecting automatically…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected from port %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>. Write sent at %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Locks</name>
    <message>
        <source>Locked: changes need the service mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not offered again in this run: the switch goes once, before any setting is sent</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogFileWriter</name>
    <message>
        <source>%1 cannot be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be written: the drive has taken nothing for a long while.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 may be incomplete: its drive took nothing for %2 s when it was to be closed, and it was left to the system.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LossText</name>
    <message>
        <source>no frame for %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the port did not open again after a pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>framing noise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bytes lost, the input buffer was full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device was removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no frame came from the ECU</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MSCom</name>
    <message>
        <source>There is no port %1. Choose a port from %2 to %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 is open: close it before choosing another port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 is already open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 is closed: cannot %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>The link to the ECU was lost before the Write command left: the changes may not be stored. The window stays open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Assign adapters…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End the link with the ECU; Orvane stays open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reconnect automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Check connection…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane is connected on port %1. Disconnect and choose port %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stay connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting is used for this run but cannot be kept: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the ECU has changes that were not stored with Write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the ECU has changes that were not stored with Write: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 — Job %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 — changes not stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ECU has changes that are not stored. Store them now?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Store and close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close without storing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1

Store what the ECU holds now and close?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link to the ECU was lost: the changes could not be stored. The window stays open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Write command could not be sent: the changes are not stored. The window stays open.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlausibilityView</name>
    <message>
        <source>Rated RPM %1 is above Max RPM %2 (r/min)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the value sent is more than half its range away from what the ECU reported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PortLinks</name>
    <message>
        <source>There is no port %1. Choose a port from %2 to %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 cannot lead to &quot;%2&quot;: a device is named by its full path, such as /dev/ttyUSB0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 cannot lead to %2: there is no such device. Is the adapter plugged in?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 cannot lead to %2: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 cannot lead to %2: it is not a serial device (no character device).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a link; Orvane leaves it alone. Move it away to give port %2 an adapter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 for the port links could not be made (%2: %3). Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 could not be linked: the folder %2 cannot be written (%3). Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 could not be linked: %2 could not be replaced (%3). Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a link; Orvane leaves it alone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link of port %1 could not be removed: the folder %2 cannot be written (%3).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>No port is chosen. Choose a port from %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a port number. Choose a port from %2 to %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (missing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 — %2 (absent)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no such device. Check that the adapter is plugged in, or choose another port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: permission denied. Join the &apos;dialout&apos; group (sudo usermod -aG dialout $USER), log out and in again, then connect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is in use by another program. Close that program, or choose another port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a serial device. Check the port link, or choose another port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is larger than %1, too large for a settings file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another program keeps %1 locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the settings file %1 cannot be read (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the settings file %1 cannot be written (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read: %1; it is left as it was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the value does not fit on one line</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QrCode</name>
    <message>
        <source>There is nothing to put into the QR code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The text is too long for a QR code (%1 bytes).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The QR code could not be made: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RestoreDialog</name>
    <message>
        <source>locked outside service mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the lot date is changed only in service mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only the switch changes the mode; a restore never writes it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the ECU is not in turbo mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table has not been read: press Turbo first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its editor cannot set this value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 setting will be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings will be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, one with each frame from the ECU. They are not stored until you press Write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What will be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing is left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left as the ECU holds it:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialPort</name>
    <message>
        <source>Port %1 (%2): the frame could not be sent: the port is closed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceMode</name>
    <message>
        <source>it is not 8 characters long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds an &quot;@&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>orvane: the settings file %1 cannot be read (%2); the service mode stays locked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not UTF-8 text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>orvane: the access code in %1 cannot be used: %2. The value of accessCode in section [service] must be exactly 8 characters, none of them &quot;@&quot; or a control character, written without quotes. The service mode stays locked.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignalWatcher</name>
    <message>
        <source>ended by %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>signal %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UnstoredChangesView</name>
    <message>
        <source>Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changes went to the previous unit: closing will not ask about them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep asking about the changes before closing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes sent to the previous unit may not be stored in it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The unit changed: forget the changes sent to the previous one?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes sent before the link was lost may not be stored: press Write</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VehicleDialog</name>
    <message>
        <source>New job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>km</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Plate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;VIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Make and model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Odometer (km)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ustomer name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customer p&amp;hone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Kit serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Technician</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Start job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A VIN is 17 letters and digits, without I, O or Q.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The notes are too long: %1 characters, at most %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorkshopTools</name>
    <message>
        <source>Start datalog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datalogs (*.csv);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start datalog…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Charts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop datalog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datalog %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ui::StepBar</name>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
