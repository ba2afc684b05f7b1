#pragma once

#include "core/json_reader.h"

#include <QByteArray>

namespace tickora::test {

// A JSON text the test itself wrote, read with the program's own reader; a
// text that does not read stops the test run, since the test is wrong.
core::Json parsed(const QByteArray& text);

} // namespace tickora::test
