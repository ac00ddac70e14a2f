#pragma once
// The options of making an add-on feature: the add-on's feature-making record and the "under"
// entities of the feature with one label each and the number of canonical unders.

#include "model/operations/OptionObject.h"

#include "core/kernel/KernelRecords.h"

namespace QEL {

class QEL_API MakeFeatureOptions
    : public OptionObject<MakeFeatureOptions, ObjectTypeMakeFeatureOptions> {
public:
    static constexpr const char* s_className = "MakeFeatureOptions";
    explicit MakeFeatureOptions(Interaction* interaction);

    // Replaces both lists and the count, recorded for rollback. The lists are read index for
    // index, so lists of different lengths are refused (false, nothing changed).
    bool SetUnders(const std::vector<int>& unders, const std::vector<int>& labels,
                   int numberOfCanonicalUnders);
    // The add-on's feature of the topologies, made with the record and the unders; the add-on's
    // error code (0 success).
    int MakeAddOnFeature(const std::vector<int>& topols, const std::vector<int>& labels,
                         int canonical, int identifier, int* feature) const;
    void GetUnders(std::vector<int>& unders, std::vector<int>& labels,
                   int* numberOfCanonicalUnders) const;
    // The record handed to the add-on: version 1, the rest 0 at creation.
    const MakeFeatureBlock& GetAddOnOptions() const { return m_AddOnOptions.Get(); }

private:
    void CopySettings(const MakeFeatureOptions& from);
    bool HasSameSettings(const MakeFeatureOptions& other) const;
    bool DoIOSettings(XMLIO& xmlio);

    KernelRecord<MakeFeatureBlock> m_AddOnOptions;
    std::vector<int> m_Unders;
    std::vector<int> m_UnderLabels;
    int m_NumberOfCanonicalUnders = 0;

    friend class OptionObject<MakeFeatureOptions, ObjectTypeMakeFeatureOptions>;
};

}  // namespace QEL
