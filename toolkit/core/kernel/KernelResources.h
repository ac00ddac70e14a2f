#pragma once
// Scoped owners of what the kernel hands back: arrays that must be freed and the current
// partition that a call switches for a moment.

#include "core/frame/QelExport.h"

#include <set>
#include <vector>

namespace QEL {

// Frees what a kernel call allocated.
QEL_API void FreeKernelMemory(void* data);

// An array the kernel allocated, freed by the kernel when the owner goes. Pass Count()
// and Slot() as the kernel call's count and array outputs.
template <typename T>
class KernelArray {
public:
    KernelArray() = default;
    KernelArray(const KernelArray&) = delete;
    KernelArray& operator=(const KernelArray&) = delete;
    ~KernelArray() { FreeKernelMemory(m_data); }

    int* Count() { return &m_count; }
    T** Slot() { return &m_data; }
    int Size() const { return m_data ? m_count : 0; }
    const T* Data() const { return m_data; }
    const T& operator[](int index) const { return m_data[index]; }

    void AppendTo(std::vector<T>& out) const { out.insert(out.end(), m_data, m_data + Size()); }
    void InsertInto(std::set<T>& out) const { out.insert(m_data, m_data + Size()); }

private:
    int m_count = 0;
    T* m_data = nullptr;
};

// Makes a partition current for the scope and puts the previous one back on every path.
class QEL_API CurrentPartitionScope {
public:
    explicit CurrentPartitionScope(int partition);
    CurrentPartitionScope(const CurrentPartitionScope&) = delete;
    CurrentPartitionScope& operator=(const CurrentPartitionScope&) = delete;
    ~CurrentPartitionScope();
    // The partition the scope found or made current, 0 when it was given none or could not.
    int Current() const { return m_current; }

private:
    int m_previous = 0;
    int m_current = 0;
};

// Makes an entity's partition current for the scope, so that what a call creates lands beside
// the entity; the partition current before comes back when the guard goes, if there was one.
class PartitionGuard {
public:
    explicit PartitionGuard(int entity) : m_scope(PartitionOf(entity)) {}

private:
    static int PartitionOf(int entity);

    CurrentPartitionScope m_scope;
};

}  // namespace QEL
