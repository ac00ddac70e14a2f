/*
 * Holds the options for making an add-on feature and feeds them into the Model's feature-making
 * call. Those options are an add-on record, a list of under entities with one label each, and a
 * canonical-under count. Setters go through SetRecorded. CopySettings, HasSameSettings and
 * DoIOSettings are private hooks reached by the OptionObject base, which is declared a friend.
 */
#include "model/transaction/MakeFeatureOptions.h"

#include "core/objects/EntityCasts.h"
#include "core/persist/ObjectReaders.h"
#include "model/transaction/Model.h"

#include <hxr.h>

namespace QEL {

MakeFeatureOptions::MakeFeatureOptions(Interaction* interaction) : OptionObject(interaction)
{
    m_AddOnOptions->version = 1;
}

bool MakeFeatureOptions::SetUnders(const std::vector<int>& unders, const std::vector<int>& labels,
                                   int numberOfCanonicalUnders)
{
    if (labels.size() != unders.size())
        return false;
    SetRecorded(m_Unders, unders);
    SetRecorded(m_UnderLabels, labels);
    SetRecorded(m_NumberOfCanonicalUnders, numberOfCanonicalUnders);
    return true;
}

void MakeFeatureOptions::GetUnders(std::vector<int>& unders, std::vector<int>& labels,
                                   int* numberOfCanonicalUnders) const
{
    // Plain copies are returned, so the caller's edits never reach the recorded lists; a null
    // count pointer skips the count.
    unders = m_Unders;
    labels = m_UnderLabels;
    if (numberOfCanonicalUnders)
        *numberOfCanonicalUnders = m_NumberOfCanonicalUnders;
}

void MakeFeatureOptions::CopySettings(const MakeFeatureOptions& from)
{
    // These are assigned directly, not through SetRecorded.
    m_AddOnOptions = from.m_AddOnOptions;
    m_Unders = from.m_Unders;
    m_UnderLabels = from.m_UnderLabels;
    m_NumberOfCanonicalUnders = from.m_NumberOfCanonicalUnders;
}

bool MakeFeatureOptions::HasSameSettings(const MakeFeatureOptions& other) const
{
    // Counts only: the unders are kernel tags that differ between interactions. Unders that no
    // longer exist are not counted, as a save leaves them out with their labels.
    return m_AddOnOptions.SameBytes(other.m_AddOnOptions) &&
           LiveEntityCount(m_Unders) == LiveEntityCount(other.m_Unders) &&
           m_NumberOfCanonicalUnders == other.m_NumberOfCanonicalUnders;
}

bool MakeFeatureOptions::DoIOSettings(XMLIO& xmlio)
{
    // On writing, the count is the list size; on reading, it comes from the file, and both lists
    // are sized to it before the lambda fills entry i.
    const std::size_t count = ChildListLength(xmlio, "Under", m_Unders.size());
    if (xmlio.IsReading()) {
        m_Unders.assign(count, 0);
        m_UnderLabels.assign(count, 0);
    }
    // SkipRemoved drops unders that are no longer present, so a list read back can be shorter than
    // the one written from.
    return DoIOChildList(xmlio, "Under", count, SkipRemoved(m_Unders),
                         [&](std::size_t i) {
                             return DoIOKernelEntity(xmlio, m_Unders[i], nullptr, "Under", "class",
                                                     "bodyId") &&
                                    xmlio.DoIO("label", m_UnderLabels[i]);
                         }) &&
           xmlio.DoIO("NumberOfCanonicalUnders", m_NumberOfCanonicalUnders);
}

QEL_INSTALL_ENTITY_CASTS(MakeFeatureOptions)
QEL_INSTALL_OBJECT_READER(MakeFeatureOptions)

int MakeFeatureOptions::MakeAddOnFeature(const std::vector<int>& topols,
                                         const std::vector<int>& labels, int canonical,
                                         int identifier, int* feature) const
{
    // The under pointers set on this copy point into the local vectors, so they stay valid only
    // for the MakeFeature call.
    HXR_TOPOL_make_feat_o_s record = m_AddOnOptions.Get();
    std::vector<int> unders, underLabels;
    int canonicalUnders = 0;
    GetUnders(unders, underLabels, &canonicalUnders);
    // With no unders, the record's own under fields go in as stored.
    if (!unders.empty()) {
        record.n_unders = static_cast<int>(unders.size());
        record.unders = unders.data();
        record.under_labels = underLabels.data();
        record.n_canonical_unders = canonicalUnders;
    }
    // labels must hold one entry per topology, since topols.size() is the only count passed.
    return Model::MakeFeature(static_cast<int>(topols.size()), topols.data(), labels.data(),
                              canonical, identifier, &record, feature);
}

}  // namespace QEL
