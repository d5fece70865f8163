#include "platform/debug_log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeinfo>

#include "platform/event_loop.h"

namespace velkhorn::platform {
namespace {

DebugLog* g_log = nullptr;
EventLoop* g_loop = nullptr;
bool g_flushPosted = false;

void FlushInstalled(void*) noexcept {
  g_flushPosted = false;
  if (g_log != nullptr) g_log->Flush();
}

// "2026-12-16 14:05:09.123Z": UTC, so that the line reads the same wherever the file is looked at.
std::string Stamp(std::chrono::system_clock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

}  // namespace

DebugLog::DebugLog(std::filesystem::path file, std::uintmax_t capBytes, DebuggerOutput debugger)
    : file_(std::move(file)), capBytes_(capBytes), debugger_(debugger) {}

std::filesystem::path DebugLog::previousFile() const {
  std::filesystem::path previous = file_;
  previous += ".1";
  return previous;
}

void DebugLog::Report(std::string_view where, std::string_view what) noexcept {
  Flush();  // hook reports noted earlier come first
  WriteLine(std::chrono::system_clock::now(), where, what, false);
}

void DebugLog::RecordFromHook(const char* where, const char* what) noexcept {
  if (hookCount_ == hookRecords_.size()) {
    ++hookDropped_;
    return;
  }
  hookRecords_[hookCount_] = HookRecord{std::chrono::system_clock::now(), where, what};
  ++hookCount_;
}

void DebugLog::Flush() noexcept {
  const std::size_t count = hookCount_;
  const std::size_t dropped = hookDropped_;
  hookCount_ = 0;
  hookDropped_ = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const HookRecord& r = hookRecords_[i];
    WriteLine(r.when, r.where != nullptr ? r.where : "", r.what != nullptr ? r.what : "", true);
  }
  if (dropped > 0) {
    try {
      WriteLine(std::chrono::system_clock::now(), "hook",
                std::to_string(dropped) + " more reports did not fit the hook buffer", true);
    } catch (...) {
    }
  }
}

void DebugLog::WriteLine(std::chrono::system_clock::time_point when, std::string_view where, std::string_view what,
                         bool fromHook) noexcept {
  try {
    std::string line = Stamp(when);
    line += fromHook ? " [hook] " : " ";
    line.append(where);
    line += ": ";
    line.append(what);
    if (debugger_ != nullptr) debugger_(line);
    if (file_.empty()) return;
    line += '\n';
    if (line.size() > capBytes_) {
      line.resize(static_cast<std::size_t>(capBytes_));
      if (!line.empty()) line.back() = '\n';
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    const std::uintmax_t size = std::filesystem::file_size(file_, ec);
    if (!ec && size > 0 && size + line.size() > capBytes_) {
      // Full: the current file becomes the previous one, replacing the one before it.
      std::filesystem::remove(previousFile(), ec);
      std::filesystem::rename(file_, previousFile(), ec);
      if (ec) std::filesystem::remove(file_, ec);  // never grow past the cap
    }
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  } catch (...) {
    // The log is the last resort: a report that cannot be written is lost.
  }
}

void InstallDebugLog(DebugLog* log, EventLoop* loop) noexcept {
  g_log = log;
  g_loop = loop;
  g_flushPosted = false;
}

void ReportFailure(std::string_view where, std::string_view what) noexcept {
  if (g_log != nullptr) g_log->Report(where, what);
}

void ReportFailureFromHook(const char* where, const char* what) noexcept {
  if (g_log == nullptr) return;
  g_log->RecordFromHook(where, what);
  if (!g_flushPosted && g_loop != nullptr) {
    g_flushPosted = true;
    g_loop->Post(&FlushInstalled, nullptr);
  }
}

const char* CurrentExceptionKind() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory (std::bad_alloc)";
  } catch (const std::exception& e) {
    return typeid(e).name();  // the type only: the message may hold the data being worked on
  } catch (...) {
    return "exception of a non-standard type";
  }
}

void ReportCurrentException(std::string_view where) noexcept { ReportFailure(where, CurrentExceptionKind()); }

void ReportCurrentExceptionFromHook(const char* where) noexcept {
  ReportFailureFromHook(where, CurrentExceptionKind());
}

}  // namespace velkhorn::platform
