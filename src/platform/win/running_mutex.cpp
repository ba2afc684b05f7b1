/*
 * Keeps a handle to the named mutex from construction to destruction; Windows removes the mutex
 * with its last handle.
 */
#include "platform/win/running_mutex.h"

#include "platform/win/windows_api.h"

namespace tickora::platform::win {

RunningMutex::RunningMutex() : m_handle(CreateMutexW(nullptr, FALSE, kRunningMutexName)) {}

RunningMutex::~RunningMutex()
{
    if (m_handle)
        CloseHandle(m_handle);
}

} // namespace tickora::platform::win
