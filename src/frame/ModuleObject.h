// Storage for one of the module's static service objects. The storage itself
// needs no dynamic initialisation, so the module entry can construct and tear
// down the objects in a fixed order instead of the linker's order.
#pragma once

#include <new>
#include <utility>

namespace hx {

template <class T>
class ModuleObject {
public:
    constexpr ModuleObject() noexcept {}
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;

    template <class... Args>
    T& Construct(Args&&... args) {
        Destroy();
        T* object = ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
        live_ = true;
        return *object;
    }

    void Destroy() noexcept {
        if (!live_) return;
        live_ = false;
        Get().T::~T();  // the exact type: never a virtual call
    }

    T& Get() noexcept { return *std::launder(reinterpret_cast<T*>(storage_)); }
    T* Pointer() noexcept { return live_ ? &Get() : nullptr; }
    bool Live() const noexcept { return live_; }

private:
    alignas(T) unsigned char storage_[sizeof(T)]{};
    bool live_ = false;
};

}  // namespace hx
