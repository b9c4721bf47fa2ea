// Root of every interface handed out by CreateInterface.
#pragma once

#if defined(_WIN32)
// The hosts and game modules on Windows are built with Microsoft's compiler,
// which gives a virtual destructor one slot: the deleting destructor, taking
// flags (bit 0: free the memory) and returning the object's address. GCC's
// ABI would give it two slots and move every later slot by one, so the slot
// is declared as the function it is. The objects handed out are static and
// own nothing: the slot neither destroys nor frees them.
class IBaseInterface {
public:
    virtual void* DeletingDestructor(unsigned int /*flags*/) { return this; }  // 0

protected:
    ~IBaseInterface() = default;
};
#else
class IBaseInterface {
public:
    virtual ~IBaseInterface() = default;
};
#endif
