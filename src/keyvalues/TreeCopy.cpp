// Copying, merging and destruction of trees.
#include <cstdlib>
#include <cstring>

#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesSystem.h"

namespace hx {

KeyValues* KeyValues::CloneTree() const {
    auto* copy = new KeyValues(KeyName());
    if (!copy) return nullptr;
    copy->m_ValueType = m_ValueType;
    switch (m_ValueType) {
        case ValueString:
            if (m_String && !copy->StoreText(m_String, std::strlen(m_String)))
                copy->m_ValueType = ValueNone;
            break;
        case ValueInt:
        case ValueFloat:
        case ValueColor:
            std::memcpy(copy->m_Value, m_Value, 4);
            break;
        case ValueUInt64:
            if (m_String) {
                std::uint64_t value;
                std::memcpy(&value, m_String, sizeof value);
                if (!copy->SetUInt64(value)) copy->m_ValueType = ValueNone;
            }
            break;
        case ValueVector:
            std::memcpy(copy->m_Value, m_Value, 12);
            break;
        default:
            break;
    }
    bool complete = copy->m_ValueType == m_ValueType;
    KeyValues* last = nullptr;
    for (const KeyValues* child = m_FirstChild; child && complete; child = child->m_NextSibling) {
        KeyValues* childCopy = child->CloneTree();
        if (!childCopy) {
            complete = false;
            break;
        }
        if (last)
            last->m_NextSibling = childCopy;
        else
            copy->m_FirstChild = childCopy;
        last = childCopy;
    }
    if (!complete) {
        // Out of memory: a partial copy would be silently wrong.
        copy->Destroy();
        return nullptr;
    }
    return copy;
}

void KeyValues::MergeMissing(const KeyValues* source) {
    if (!source) return;
    for (const KeyValues* from = source->m_FirstChild; from; from = from->m_NextSibling) {
        const char* name = from->KeyName();
        KeyValues* last = nullptr;
        KeyValues* match = nullptr;
        for (KeyValues* child = m_FirstChild; child; child = child->m_NextSibling) {
            if (std::strcmp(child->KeyName(), name) == 0) {
                match = child;
                break;
            }
            last = child;
        }
        if (match) {
            match->MergeMissing(from);
            continue;
        }
        if (KeyValues* copy = from->CloneTree()) {
            if (last)
                last->m_NextSibling = copy;
            else
                m_FirstChild = copy;
        }
    }
}

void KeyValues::Destroy() {
    // A sibling list that leads back here ends here.
    for (KeyValues* s = m_NextSibling; s; s = s->m_NextSibling) {
        if (s->m_NextSibling == this) {
            s->m_NextSibling = nullptr;
            break;
        }
    }
    // Iterative, so deep trees cannot exhaust the stack. The sub-key and
    // sibling links form a binary tree; rotating each first child up into
    // the sibling chain visits every node once with no extra memory.
    // Storage goes back as operator delete gives it, without a call per node.
    CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    KeyValues* node = this;
    while (node) {
        if (KeyValues* child = node->m_FirstChild) {
            node->m_FirstChild = child->m_NextSibling;
            child->m_NextSibling = node;
            node = child;
            continue;
        }
        KeyValues* next = node->m_NextSibling;
        if (node->m_String && !node->HoldsInlineValue()) node->FreeValue();
        node->~KeyValues();
        if (system) system->ReleaseNode(node);
        node = next;
    }
}

}  // namespace hx
