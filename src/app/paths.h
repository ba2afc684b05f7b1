#pragma once

#include <QString>

namespace tickora::app {

// The folder the executable lives in, absolute with links resolved, and the
// company master inside it.
QString baseDir();
QString companiesPath();

} // namespace tickora::app
