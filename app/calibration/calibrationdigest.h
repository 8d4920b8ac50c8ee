#pragma once

#include "logic/calibration.h"

#include <QByteArray>
#include <QString>

// A calibration's fingerprint, printed on a workshop's report so that the calibration a unit
// holds can later be told from any other. It covers what the unit holds, not how a file or a
// window shows it: the model byte, then each setting's key, position and image bytes.

// The bytes the fingerprint is taken of: the model byte, then the settings in the unit's order
// (settings the unit does not know after them, by key), each as its key, its position and its
// bytes. Every variable part carries its length, so that no two calibrations share a form.
QByteArray calibrationCanonicalForm(const logic::Calibration &c);

// The SHA-256 of calibrationCanonicalForm, 64 lowercase hexadecimal digits. The same values
// give the same digest whatever the settings' order in `c` and their shown texts; any other
// byte gives another.
QString calibrationDigest(const logic::Calibration &c);

// The short text a report's QR code carries, so that a phone can read back which unit and
// which calibration it was made for: "ORVANE1;model=16;lot=2024-03-21;sha256=<digest>". The lot
// is percent-encoded, so that it can never end a field early.
QString calibrationCheckText(const logic::Calibration &c);
