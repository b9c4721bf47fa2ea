/*
 * Hands out pieces of one reserved address range by moving m_Next forward, committing more of the
 * range only when a piece would pass m_CommitEnd. Reserve has to succeed first, since Allocate and
 * CommitUpTo refuse while m_Base is null. CommitUpTo both grows and shrinks the committed part,
 * and Release uses it to decommit before giving the range back. Single pieces cannot be returned.
 */
#include "keyvalues/MemoryStack.h"

#include <cstdlib>
#include <cstring>

#include "hostlink/HostConsole.h"
#include "platform/Platform.h"

namespace hx {
namespace {

constexpr const char* kUnattributed = "CMemoryStack unattributed";

std::size_t RoundUp(std::size_t value, std::size_t step) {
    return step ? (value + step - 1) / step * step : value;
}

// Rounds the distance from base, not the address itself, so commit steps are counted from the
// start of the range.
char* RoundUp(char* address, char* base, std::size_t step) {
    return base + RoundUp(static_cast<std::size_t>(address - base), step);
}

}  // namespace

CMemoryStack::CMemoryStack() {
    SetOwnerName(kUnattributed);
    m_CommitStep = platform::PageSize();
}

CMemoryStack::~CMemoryStack() { Release(); }

void CMemoryStack::SetOwnerName(const char* name) {
    if (m_OwnerName && std::strcmp(m_OwnerName, name) == 0) return;
    std::free(m_OwnerName);
    m_OwnerName = strdup(name);  // a refused copy only loses the label
}

bool CMemoryStack::Reserve(std::size_t maxSize, std::size_t commitStep, std::size_t alignment,
                           const char* ownerName) {
    SetOwnerName(ownerName ? ownerName : kUnattributed);
    m_Alignment = alignment ? alignment : 1;
    std::size_t page = platform::PageSize();
    m_CommitStep = commitStep ? RoundUp(commitStep, page) : page;
    m_MaxSize = RoundUp(maxSize, m_CommitStep);
    char* start = static_cast<char*>(platform::ReserveAddressSpace(m_MaxSize));
    if (!start) return false;
    m_Base = m_Next = m_CommitEnd = start;
    m_ReserveEnd = start + m_MaxSize;
    return true;
}

void* CMemoryStack::Allocate(std::size_t bytes) {
    if (!m_Base) return nullptr;
    // With alignment 4, a request for 5 bytes takes 8 and a request for 0 takes 4, so m_Next stays
    // a multiple of the alignment from m_Base.
    std::size_t size = RoundUp(bytes > m_Alignment ? bytes : m_Alignment, m_Alignment);
    // Compares with the room left before adding, so newNext never points past m_ReserveEnd.
    if (size > static_cast<std::size_t>(m_ReserveEnd - m_Next)) return nullptr;
    char* newNext = m_Next + size;
    if (newNext > m_CommitEnd && !CommitUpTo(newNext)) return nullptr;
    char* result = m_Next;
    m_Next = newNext;
    return result;
}

bool CMemoryStack::CommitUpTo(char* address) {
    if (!m_Base) return false;
    char* newEnd = RoundUp(address, m_Base, m_CommitStep);
    if (newEnd > m_ReserveEnd) return false;
    if (newEnd > m_CommitEnd) {
        RegisterDeallocation();
        if (!platform::CommitPages(m_CommitEnd, static_cast<std::size_t>(newEnd - m_CommitEnd)))
            return false;
    } else if (newEnd == m_CommitEnd) {
        return true;
    } else {
        // Shrinking must not cut into pieces already handed out. With a step of 4096 and m_Next at
        // base + 5000, a request for base + 100 is raised from base + 4096 to base + 8192; if the
        // commit end is already there, nothing changes.
        if (m_Next > newEnd) {
            ConsolePrint("ATTEMPTED TO DECOMMIT OWNED MEMORY STACK SPACE\n");
            newEnd = RoundUp(m_Next, m_Base, m_CommitStep);
            if (newEnd >= m_CommitEnd) return true;
        }
        RegisterDeallocation();
        platform::DecommitPages(newEnd, static_cast<std::size_t>(m_CommitEnd - newEnd));
    }
    m_CommitEnd = newEnd;
    RegisterAllocation(newEnd);
    return true;
}

void CMemoryStack::RegisterDeallocation() {
    if (m_CommitEnd != m_Base && !m_Registered)
        ConsolePrint("CMemoryStack: ERROR - mismatched RegisterAllocation/RegisterDeallocation!\n");
    m_Registered = false;
}

void CMemoryStack::RegisterAllocation(char* newCommitEnd) {
    if (newCommitEnd != m_Base && m_Registered)
        ConsolePrint("CMemoryStack: ERROR - mismatched RegisterAllocation/RegisterDeallocation!\n");
    m_Registered = true;
}

void CMemoryStack::Release() {
    if (m_Base) {
        if (m_Base < m_CommitEnd && m_Base <= m_Next) {
            // Emptying the stack first lets CommitUpTo shrink to m_Base; otherwise it would see
            // owned memory and keep those pages.
            m_Next = m_Base;
            CommitUpTo(m_Base);
        }
        platform::ReleaseAddressSpace(m_Base, m_MaxSize);
        m_Base = m_Next = m_CommitEnd = m_ReserveEnd = nullptr;
        m_MaxSize = 0;
        m_Registered = false;
    }
    std::free(m_OwnerName);
    m_OwnerName = nullptr;
}

}  // namespace hx
