// An arena that reserves its address range once and commits it in steps, so
// addresses handed out never move. Holds the texts of interned names.
#pragma once

#include <cstddef>

namespace hx {

class CMemoryStack {
public:
    CMemoryStack();
    ~CMemoryStack();
    CMemoryStack(const CMemoryStack&) = delete;
    CMemoryStack& operator=(const CMemoryStack&) = delete;

    // Reserves maxSize bytes (rounded up to the commit step, which is rounded
    // up to the page size) with no access. False when the range is refused.
    bool Reserve(std::size_t maxSize, std::size_t commitStep, std::size_t alignment,
                 const char* ownerName);
    // A new piece of at least max(bytes, alignment) bytes, or null when the
    // range is full or the system refuses to commit.
    void* Allocate(std::size_t bytes);
    // Moves the commit end to address rounded up to the commit step.
    bool CommitUpTo(char* address);
    void Release();

    char* Base() const { return m_Base; }
    char* Next() const { return m_Next; }
    char* CommitEnd() const { return m_CommitEnd; }
    char* ReserveEnd() const { return m_ReserveEnd; }
    std::size_t MaxSize() const { return m_MaxSize; }
    std::size_t CommitStep() const { return m_CommitStep; }
    std::size_t Alignment() const { return m_Alignment; }
    std::size_t Used() const { return static_cast<std::size_t>(m_Next - m_Base); }
    const char* OwnerName() const { return m_OwnerName; }

private:
    void RegisterAllocation(char* newCommitEnd);
    void RegisterDeallocation();
    void SetOwnerName(const char* name);

    char* m_Next = nullptr;
    char* m_CommitEnd = nullptr;
    char* m_ReserveEnd = nullptr;
    char* m_Base = nullptr;
    bool m_Registered = false;
    char* m_OwnerName = nullptr;
    std::size_t m_MaxSize = 0;
    std::size_t m_Alignment = 16;
    std::size_t m_CommitStep = 0;
};

}  // namespace hx
