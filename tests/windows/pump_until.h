#pragma once
// Pumps the thread's messages until a condition holds or five seconds pass.
#include <windows.h>

#include <chrono>
#include <functional>

#include "platform/win32/win32_platform.h"

namespace velkhorn::platform::win32 {

inline bool PumpUntil(Win32Platform& p, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    p.loop().PumpPending();
    ::Sleep(5);
  }
  return true;
}

}  // namespace velkhorn::platform::win32
