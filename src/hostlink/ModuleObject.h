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
        T* object = ::new (static_cast<void*>(m_storage)) T(std::forward<Args>(args)...);
        m_live = true;
        return *object;
    }

    void Destroy() noexcept {
        if (!m_live) return;
        m_live = false;
        Get().T::~T();  // the exact type: never a virtual call
    }

    T& Get() noexcept { return *std::launder(reinterpret_cast<T*>(m_storage)); }
    T* Pointer() noexcept { return m_live ? &Get() : nullptr; }
    const T& Get() const noexcept { return *std::launder(reinterpret_cast<const T*>(m_storage)); }
    const T* Pointer() const noexcept { return m_live ? &Get() : nullptr; }
    bool Live() const noexcept { return m_live; }

private:
    alignas(T) unsigned char m_storage[sizeof(T)]{};
    bool m_live = false;
};

}  // namespace hx
