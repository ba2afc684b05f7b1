#pragma once

// A named mutex that exists for as long as the program runs, so that its
// installer and uninstaller can tell that a widget is running before they
// touch its files (packaging/windows/installer.nsi opens it by the same
// name). Plain C++ over the Win32 calls; only built on Windows. It is no
// lock: a second start holds it too, for its short life, and hands over to
// the first through SingleInstance as before.

namespace tickora::platform::win {

// In the session's own namespace: every program of the user's logon session
// (the installer among them) sees it, other users' sessions do not.
inline constexpr wchar_t kRunningMutexName[] = L"Local\\ORVI Tickora for Windows";

class RunningMutex {
public:
    // Creates the mutex or opens the one another start of the program
    // holds. A failure is not reported: the program runs without it.
    RunningMutex();
    ~RunningMutex();
    RunningMutex(const RunningMutex&) = delete;
    RunningMutex& operator=(const RunningMutex&) = delete;

    bool held() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
};

} // namespace tickora::platform::win
