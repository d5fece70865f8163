#pragma once
// A counted reference to a COM object: it holds one reference of its own and gives it back exactly once.
//
// Not Microsoft::WRL::ComPtr: mingw-w64's own <wrl/client.h> (10.0, this toolchain) adds a reference in
// Attach, where Microsoft's takes one over, and its move assignment copies; code written to Microsoft's
// contract would leak there. These few operations keep one contract on every toolchain.
#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace velkhorn::platform::win32 {

template <typename T>
class ComRef {
 public:
  ComRef() noexcept = default;
  ComRef(std::nullptr_t) noexcept {}
  // Shares an object someone else holds a reference to: one more reference, this one's own.
  explicit ComRef(T* shared) noexcept : p_(shared) {
    if (p_ != nullptr) p_->AddRef();
  }
  // Takes over a reference the caller owns (a new object, a reference handed out to the caller).
  static ComRef Adopt(T* owned) noexcept {
    ComRef ref;
    ref.p_ = owned;
    return ref;
  }

  ComRef(const ComRef& other) noexcept : ComRef(other.p_) {}
  ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  // Copy or move: the reference held before is given back once the new one is in place.
  ComRef& operator=(ComRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComRef() { Reset(); }

  void Reset() noexcept {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Gives the reference away (to an out-parameter), leaving this empty.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }

  // For a call that hands out a reference through T** or void**: the one held before is given back
  // first. A call that fails hands out nothing, whatever it left in the pointer: Abandon() forgets it.
  T** Put() noexcept {
    Reset();
    return &p_;
  }
  void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }
  void Abandon() noexcept { p_ = nullptr; }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Another interface of the same object, with a reference of its own; empty when the object has none.
  template <typename U>
  ComRef<U> Query(REFIID iid) const noexcept {
    void* raw = nullptr;
    if (p_ == nullptr || FAILED(p_->QueryInterface(iid, &raw)) || raw == nullptr) return {};
    return ComRef<U>::Adopt(static_cast<U*>(raw));
  }

 private:
  T* p_ = nullptr;
};

}  // namespace velkhorn::platform::win32
