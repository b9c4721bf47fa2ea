// The host file system module's interface ("VFileSystem009"), as far as the
// library uses it. Slot numbers are the ABI; the placeholders keep them.
#pragma once

// Declares the abstract class through which files served by another module are looked up, opened,
// sized, read and closed. Open gives back an opaque handle, which Size, Read and Close then take.
#define FILESYSTEM_INTERFACE_VERSION "VFileSystem009"

class FileSystemInterface {
public:
    // Declaration order sets the slot: one line more or less above FileExists would send its calls
    // to another host function.
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    virtual void Reserved4() = 0;
    virtual void Reserved5() = 0;
    virtual void Reserved6() = 0;
    virtual void Reserved7() = 0;
    virtual bool FileExists(const char* path) = 0;                              // 8
    virtual void Reserved9() = 0;
    virtual void* Open(const char* path, const char* mode, const char* pathID) = 0;  // 10
    virtual void Close(void* file) = 0;                                          // 11
    virtual void Reserved12() = 0;
    virtual void Reserved13() = 0;
    virtual void Reserved14() = 0;
    virtual unsigned int Size(void* file) = 0;                                   // 15
    virtual void Reserved16() = 0;
    virtual void Reserved17() = 0;
    virtual void Reserved18() = 0;
    virtual void Reserved19() = 0;
    virtual void Reserved20() = 0;
    virtual int Read(void* dest, int count, void* file) = 0;                    // 21

protected:
    // Protected and not virtual: code holding this pointer cannot delete the host's object, and a
    // virtual destructor would add table entries of its own.
    ~FileSystemInterface() = default;
};
