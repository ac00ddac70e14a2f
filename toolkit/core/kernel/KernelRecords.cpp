/*
 * Gives each KernelRecord its own heap copy of a kernel or add-on record whose layout its users
 * never see. A new record is all zero bytes. Copy construction makes a fresh record and copies the
 * bytes into it, while assignment overwrites the bytes of the record already held. SameBytes
 * compares every byte, padding included. The explicit instantiations at the end are the only
 * records the class can hold, because its member definitions exist only here.
 */
#include "core/kernel/KernelRecords.h"

#include <brennik.h>
#include <hxr.h>

#include <cstring>

namespace QEL {

template <typename Record>
KernelRecord<Record>::KernelRecord() : m_record(new Record)
{
    std::memset(static_cast<void*>(m_record), 0, sizeof(Record));
}

template <typename Record>
KernelRecord<Record>::KernelRecord(const KernelRecord& other) : m_record(new Record)
{
    other.CopyTo(*m_record);
}

// Self-assignment is skipped; each holder owns its own record, so assignment only copies bytes.
template <typename Record>
KernelRecord<Record>& KernelRecord<Record>::operator=(const KernelRecord& other)
{
    if (this != &other)
        other.CopyTo(*m_record);
    return *this;
}

template <typename Record>
KernelRecord<Record>::~KernelRecord()
{
    delete m_record;
}

template <typename Record>
void KernelRecord<Record>::CopyTo(Record& out) const
{
    std::memcpy(static_cast<void*>(&out), m_record, sizeof(Record));
}

template <typename Record>
void KernelRecord<Record>::CopyFrom(const Record& in)
{
    std::memcpy(static_cast<void*>(m_record), &in, sizeof(Record));
}

template <typename Record>
bool KernelRecord<Record>::SameBytes(const KernelRecord& other) const
{
    return std::memcmp(m_record, other.m_record, sizeof(Record)) == 0;
}

// Every byte is zeroed before the version is set to 1, so no field of the block is left unset.
void StartOffsetChangeBlock(HXR_FACE_change_offset_o_s& block)
{
    std::memset(static_cast<void*>(&block), 0, sizeof block);
    block.version = 1;
}

// The records that toolkit objects hold.
template class KernelRecord<HXR_BODY_extract_relations_o_s>;
template class KernelRecord<HXR_BODY_hollow_o_s>;
template class KernelRecord<HXR_BODY_is_paste_tool_o_s>;
template class KernelRecord<HXR_BODY_paste_o_s>;
template class KernelRecord<HXR_BODY_restore_relations_o_s>;
template class KernelRecord<HXR_ENTITY_track_r_s>;
template class KernelRecord<HXR_FACE_change_o_s>;
template class KernelRecord<HXR_FACE_change_offset_o_s>;
template class KernelRecord<HXR_FACE_copy_o_s>;
template class KernelRecord<HXR_FACE_cut_o_s>;
template class KernelRecord<HXR_FACE_delete_o_s>;
template class KernelRecord<HXR_FACE_remove_shell_relns_o_s>;
template class KernelRecord<HXR_FACE_replace_with_sheet_o_s>;
template class KernelRecord<HXR_TOPOL_make_feat_o_s>;

}  // namespace QEL
