#pragma once

#include <QString>
#include <QVariant>

namespace tickora::test {

// Sends every QSettings of the program to `directory` for this test run.
void useSettingsIn(const QString& directory);
// Clears everything the program has stored, through its own names.
void clearStoredSettings();
// A value as the program stored it, read through a fresh QSettings.
QVariant storedValue(const QString& key);
QString storedText(const QString& key);

} // namespace tickora::test
