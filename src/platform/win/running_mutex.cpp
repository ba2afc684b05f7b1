#include "platform/win/running_mutex.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace tickora::platform::win {

RunningMutex::RunningMutex() : m_handle(CreateMutexW(nullptr, FALSE, kRunningMutexName)) {}

RunningMutex::~RunningMutex()
{
    if (m_handle)
        CloseHandle(m_handle);
}

} // namespace tickora::platform::win
