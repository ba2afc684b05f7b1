#pragma once

#include "shell/tray/balloon.h"

#include <QSignalSpy>

namespace tickora::test {

// The balloon of the i-th balloonShown signal a spy caught.
inline shell::Balloon balloonAt(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<shell::Balloon>();
}

} // namespace tickora::test
